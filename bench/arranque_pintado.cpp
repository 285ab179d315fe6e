// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and prints the milliseconds from its start to its first drawing in a window
// of its own (the X server's damage report), then its resident memory a while later, in kB:
//   arranque_pintado ESPERA_MS PROGRAMA [ARGUMENTOS...]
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
#include <set>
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

// The process a window says it belongs to; 0 if it does not say.
pid_t Proceso(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmPid) {
  Respuesta<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr), &std::free);
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return 0;
  return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(r.get())));
}

long RssKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string linea; std::getline(f, linea);)
    if (linea.rfind("VmRSS:", 0) == 0) return std::strtol(linea.c_str() + 6, nullptr, 10);
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: %s ESPERA_MS PROGRAMA [ARGUMENTOS...]\n", argv[0]);
    return 2;
  }
  const int espera = std::atoi(argv[1]);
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
  const xcb_atom_t netWmPid = Atomo(c, "_NET_WM_PID");
  const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Every window made on the root from now on is watched from its birth.
  xcb_change_window_attributes(c, raiz, XCB_CW_EVENT_MASK, &mascara);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  const double inicio = Ahora();
  const pid_t pid = fork();
  if (pid == 0) {
    const int nulo = open("/dev/null", O_RDWR);
    dup2(nulo, 1);
    dup2(nulo, 2);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  double pintado = -1;
  std::set<xcb_window_t> vigiladas;
  pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
  while (pintado < 0 && Ahora() - inicio < 20000) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c)) break;
      poll(&p, 1, 100);
      continue;
    }
    const uint8_t tipo = e->response_type & 0x7f;
    if (tipo == XCB_CREATE_NOTIFY) {
      const auto* n = reinterpret_cast<xcb_create_notify_event_t*>(e);
      xcb_damage_create(c, xcb_generate_id(c), n->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      vigiladas.insert(n->window);
      xcb_flush(c);
    } else if (tipo == damage->first_event + XCB_DAMAGE_NOTIFY) {
      const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      // The window manager draws frames of its own: only the program's windows count.
      if (vigiladas.count(d->drawable) && Proceso(c, d->drawable, netWmPid) == pid) pintado = Ahora();
    }
    std::free(e);
  }
  long rss = -1;
  if (pintado >= 0) {
    usleep(static_cast<useconds_t>(espera) * 1000);
    rss = RssKb(pid);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  xcb_disconnect(c);
  if (pintado < 0 || rss < 0) {
    std::fprintf(stderr, "%s no pintó ninguna ventana\n", argv[2]);
    return 1;
  }
  std::printf("%.1f %ld\n", pintado - inicio, rss);
  return 0;
}
