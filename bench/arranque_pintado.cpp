// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and watches its main window through the X server: the milliseconds from its
// start to its first and to its last drawing (the damage reports), the last one being followed
// by QUIETO_MS without any drawing or move, then its resident memory, in kB:
//   arranque_pintado [--detalle] QUIETO_MS PROGRAMA [ARGUMENTOS...]
// prints "PRIMERA ULTIMA RSS". With --detalle it first prints, one a line, what a user sees:
//   mapa X Y ANCHO ALTO      the outer geometry (frame included) when the window first shows
//   sitio MS X Y ANCHO ALTO  each later change of it
//   pintura MS completa|parte  each rectangle drawn, and whether it is the whole window
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {
double Ahora() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class T>
using Respuesta = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atomo(xcb_connection_t* c, const char* nombre) {
  Respuesta<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr),
      &std::free);
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The first n CARDINALs of a property; false if it is not set.
bool Cardinales(xcb_connection_t* c, xcb_window_t w, xcb_atom_t a, uint32_t* v, int n) {
  Respuesta<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_ATOM_CARDINAL, 0, static_cast<uint32_t>(n)), nullptr),
      &std::free);
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4 * n) return false;
  std::memcpy(v, xcb_get_property_value(r.get()), 4 * static_cast<size_t>(n));
  return true;
}

long RssKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string linea; std::getline(f, linea);)
    if (linea.rfind("VmRSS:", 0) == 0) return std::strtol(linea.c_str() + 6, nullptr, 10);
  return -1;
}

struct Rect {
  int x = 0, y = 0, ancho = 0, alto = 0;
  bool operator==(const Rect&) const = default;
};

class Vigia {
 public:
  Vigia(xcb_connection_t* c, uint8_t primerEventoDamage)
      : c_(c), damage_(primerEventoDamage), pid_(Atomo(c, "_NET_WM_PID")), marco_(Atomo(c, "_NET_FRAME_EXTENTS")) {
    raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  }
  xcb_window_t Raiz() const { return raiz_; }

  pid_t proceso = 0;
  bool detalle = false;
  double inicio = 0, primera = -1, ultima = -1, ultimoCambio = -1;

  void Evento(const xcb_generic_event_t* e, double ahora) {
    const uint8_t tipo = e->response_type & 0x7f;
    if (tipo == XCB_CREATE_NOTIFY) {
      const auto* n = reinterpret_cast<const xcb_create_notify_event_t*>(e);
      const uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_change_window_attributes(c_, n->window, XCB_CW_EVENT_MASK, &mascara);
      xcb_damage_create(c_, xcb_generate_id(c_), n->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
      xcb_flush(c_);
    } else if (tipo == damage_ + XCB_DAMAGE_NOTIFY) {
      // One report for each rectangle of each drawing, as it is drawn.
      const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
      if (d->drawable != principal_) return;
      if (primera < 0) primera = ahora;
      ultima = ultimoCambio = ahora;
      if (detalle)
        std::printf("pintura %.1f %s\n", ahora - inicio,
                    d->area.x <= 0 && d->area.y <= 0 && d->area.width >= d->geometry.width &&
                            d->area.height >= d->geometry.height
                        ? "completa"
                        : "parte");
    } else if (tipo == XCB_MAP_NOTIFY || tipo == XCB_CONFIGURE_NOTIFY || tipo == XCB_PROPERTY_NOTIFY ||
               tipo == XCB_REPARENT_NOTIFY) {
      if (tipo == XCB_MAP_NOTIFY && principal_ == XCB_NONE) {
        const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        if (!m->override_redirect && DelPrograma(m->window)) principal_ = m->window;
      }
      Mirar(ahora);
    }
  }

 private:
  bool DelPrograma(xcb_window_t w) {
    uint32_t p = 0;
    return Cardinales(c_, w, pid_, &p, 1) && static_cast<pid_t>(p) == proceso;
  }

  // The outer geometry of the main window once it is viewable; a change after it is a move.
  void Mirar(double ahora) {
    if (principal_ == XCB_NONE) return;
    Respuesta<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, principal_), nullptr), &std::free);
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) return;
    Respuesta<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, principal_), nullptr),
                                          &std::free);
    Respuesta<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, principal_, raiz_, 0, 0), nullptr),
        &std::free);
    if (!g || !t) return;
    uint32_t m[4] = {0, 0, 0, 0};  // left, right, top, bottom
    Cardinales(c_, principal_, marco_, m, 4);
    const Rect r{t->dst_x - int(m[0]), t->dst_y - int(m[2]), g->width + int(m[0] + m[1]), g->height + int(m[2] + m[3])};
    if (visto_ && r == sitio_) return;
    if (detalle) {
      if (!visto_) std::printf("mapa %d %d %d %d\n", r.x, r.y, r.ancho, r.alto);
      else std::printf("sitio %.1f %d %d %d %d\n", ahora - inicio, r.x, r.y, r.ancho, r.alto);
    }
    visto_ = true;
    sitio_ = r;
    ultimoCambio = ahora;
  }

  xcb_connection_t* c_;
  uint8_t damage_;
  xcb_atom_t pid_, marco_;
  xcb_window_t raiz_ = XCB_NONE;
  xcb_window_t principal_ = XCB_NONE;
  bool visto_ = false;
  Rect sitio_;
};
}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  const bool detalle = argc > 1 && std::strcmp(argv[1], "--detalle") == 0;
  if (detalle) ++arg;
  if (argc - arg < 2) {
    std::fprintf(stderr, "uso: %s [--detalle] QUIETO_MS PROGRAMA [ARGUMENTOS...]\n", argv[0]);
    return 2;
  }
  const int quieto = std::atoi(argv[arg]);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "no hay pantalla\n");
    return 1;
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  if (!damage || !damage->present) {
    std::fprintf(stderr, "la pantalla no tiene la extensión DAMAGE\n");
    return 1;
  }
  std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  Vigia vigia(c, damage->first_event);
  vigia.detalle = detalle;
  const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Every window made on the root from now on is watched from its birth.
  xcb_change_window_attributes(c, vigia.Raiz(), XCB_CW_EVENT_MASK, &mascara);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  vigia.inicio = Ahora();
  const pid_t pid = fork();
  if (pid == 0) {
    const int nulo = open("/dev/null", O_RDWR);
    dup2(nulo, 1);
    dup2(nulo, 2);
    execv(argv[arg + 1], argv + arg + 1);
    _exit(127);
  }
  vigia.proceso = pid;
  pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
  for (;;) {
    const double ahora = Ahora();
    if (ahora - vigia.inicio > 20000) break;
    if (vigia.primera >= 0 && ahora - vigia.ultimoCambio >= quieto) break;
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c)) break;
      poll(&p, 1, 10);
      continue;
    }
    vigia.Evento(e, Ahora());
    std::free(e);
  }
  const long rss = vigia.primera >= 0 ? RssKb(pid) : -1;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  xcb_disconnect(c);
  if (vigia.primera < 0 || rss < 0) {
    std::fprintf(stderr, "%s no pintó ninguna ventana\n", argv[arg + 1]);
    return 1;
  }
  std::printf("%.1f %.1f %ld\n", vigia.primera - vigia.inicio, vigia.ultima - vigia.inicio, rss);
  return 0;
}
