// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MarcoX11.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Null before the QGuiApplication exists or when Qt runs on something other than X11; the public
// functions below test for that first and then do nothing. The connection belongs to Qt and must
// not be closed here.
xcb_connection_t* Conexion() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The atoms of several names in one round trip: every question is sent before the first answer
// is read. XCB_ATOM_NONE for a name the server cannot give.
template <std::size_t N>
std::array<xcb_atom_t, N> Atomos(xcb_connection_t* c, const std::array<const char*, N>& nombres) {
  std::array<xcb_intern_atom_cookie_t, N> cookies;
  for (std::size_t i = 0; i < N; ++i)
    cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nombres[i])), nombres[i]);
  std::array<xcb_atom_t, N> atomos;
  for (std::size_t i = 0; i < N; ++i) {
    // A reply is malloc'ed by xcb and owned by the caller, hence the free. It is null on error,
    // which becomes XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(xcb_intern_atom_reply(c, cookies[i], nullptr),
                                                                     &std::free);
    atomos[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  return atomos;
}

xcb_atom_t Atomo(xcb_connection_t* c, const char* nombre) { return Atomos<1>(c, {nombre})[0]; }

xcb_window_t Raiz(xcb_connection_t* c) {
  const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return s ? s->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The four CARDINALs of _NET_FRAME_EXTENTS (left, right, top, bottom), if set.
bool LeerMarco(xcb_connection_t* c, xcb_window_t w, xcb_atom_t extents, QMargins& m) {
  const auto cookie = xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(xcb_get_property_reply(c, cookie, nullptr),
                                                                    &std::free);
  // An unset property comes back with type None and fails here. Four 32-bit values take 16 bytes,
  // so a shorter answer is refused and m stays as it was.
  if (!r || r->type != XCB_ATOM_CARDINAL || r->format != 32 || xcb_get_property_value_length(r.get()) < 16)
    return false;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  // QMargins takes left, top, right, bottom, so the middle two change places: {1, 2, 30, 4}
  // becomes QMargins(1, 30, 2, 4).
  m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
  return true;
}

// Looks for atomo in the list of atoms on the root window. At most 1024 entries are read; one
// beyond them would count as not supported.
bool Soportado(xcb_connection_t* c, xcb_atom_t soportados, xcb_atom_t atomo) {
  const auto cookie = xcb_get_property(c, 0, Raiz(c), soportados, XCB_ATOM_ATOM, 0, 1024);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(xcb_get_property_reply(c, cookie, nullptr),
                                                                    &std::free);
  if (!r || r->format != 32) return false;
  const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
  const int n = xcb_get_property_value_length(r.get()) / 4;
  for (int i = 0; i < n; ++i)
    if (v[i] == atomo) return true;
  return false;
}

// A child of the window it watches, so Qt deletes it along with the window and the destructor
// takes the filter out again.
class Vigilante : public QObject, public QAbstractNativeEventFilter {
 public:
  Vigilante(QWidget* ventana, xcb_atom_t extents, std::function<void()> f)
      : QObject(ventana), ventana_(ventana), extents_(extents), alCambiar_(std::move(f)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~Vigilante() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override {
    if (tipo != "xcb_generic_event_t" || !ventana_) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(mensaje);
    // The top bit only marks events that came through SendEvent; masked off, both kinds are
    // treated alike.
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    // The id is read afresh for each event, since Qt may give a widget a new native window.
    // internalWinId, unlike winId, never creates one.
    if (p->atom != extents_ || p->window != static_cast<xcb_window_t>(ventana_->internalWinId())) return false;
    // Qt reads the new frame only after this filter; act once it has.
    QTimer::singleShot(0, this, [this] {
      if (ventana_) alCambiar_();
    });
    // False on every path: Qt must still handle the event itself.
    return false;
  }

 private:
  QPointer<QWidget> ventana_;
  xcb_atom_t extents_;
  std::function<void()> alCambiar_;
};
}  // namespace

namespace MarcoX11 {
namespace {
// Dynamic property that keeps the state on the window itself: not valid means not asked yet, 0
// means asking is of no use, anything else is the atom Pedir has to read.
constexpr const char* kPedido = "zorvalMarcoPedido";
}  // namespace

void Solicitar(QWidget* ventana) {
  xcb_connection_t* c = Conexion();
  if (!c || !ventana || ventana->isVisible() || ventana->property(kPedido).isValid()) return;
  const auto [pedir, extents, soportados] =
      Atomos<3>(c, {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS", "_NET_SUPPORTED"});
  if (pedir == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !Soportado(c, soportados, pedir)) {
    // Remembered as 0, so that later calls do not repeat the round trips and Pedir returns without
    // waiting.
    ventana->setProperty(kPedido, 0u);
    return;
  }
  const auto w = static_cast<xcb_window_t>(ventana->winId());  // the X window, not yet mapped
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = w;
  m.type = pedir;
  // Window manager requests go to the root window with both of these masks; the window meant is
  // named in m.window.
  xcb_send_event(c, 0, Raiz(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&m));
  // xcb only queues the event. Without the flush it could lie in the buffer while the caller goes
  // on to other work.
  xcb_flush(c);
  ventana->setProperty(kPedido, static_cast<unsigned>(extents));
}

QMargins Pedir(QWidget* ventana) {
  xcb_connection_t* c = Conexion();
  if (!c || !ventana || ventana->isVisible()) return {};
  // Returns at once if the question was sent earlier; then only the reading below remains.
  Solicitar(ventana);
  const auto extents = static_cast<xcb_atom_t>(ventana->property(kPedido).toUInt());
  if (extents == XCB_ATOM_NONE) return {};
  const auto w = static_cast<xcb_window_t>(ventana->winId());
  // The window manager answers by setting the property; a few milliseconds as a rule.
  QElapsedTimer reloj;
  reloj.start();
  QMargins marco;
  // Blocks the calling thread, with one round trip per turn, for about 300 ms at most. A window
  // manager that never answers costs that time and gives null margins.
  while (reloj.elapsed() < 300) {
    if (LeerMarco(c, w, extents, marco)) return marco;
    QThread::usleep(500);  // the answer comes within a millisecond or two: no need to oversleep it
  }
  return {};
}

void Vigilar(QWidget* ventana, std::function<void()> alCambiar) {
  xcb_connection_t* c = Conexion();
  if (!c || !ventana) return;
  const xcb_atom_t extents = Atomo(c, "_NET_FRAME_EXTENTS");
  // Not leaked: the window owns it. Each call adds one more watcher, so a second call for the same
  // window makes both functions run.
  if (extents != XCB_ATOM_NONE) new Vigilante(ventana, extents, std::move(alCambiar));
}

void SoloMoverYCerrar(QWidget* ventana) {
  xcb_connection_t* c = Conexion();
  // The native window must exist already; this function does not create it.
  if (!c || !ventana || !ventana->internalWinId()) return;
  const xcb_atom_t motif = Atomo(c, "_MOTIF_WM_HINTS");
  if (motif == XCB_ATOM_NONE) return;
  // flags (functions, decorations), functions (move, close), decorations (border, title, menu),
  // input mode, status.
  const uint32_t pistas[5] = {0x1 | 0x2, 0x4 | 0x20, 0x2 | 0x8 | 0x10, 0, 0};
  // The property has its own name as its type and holds five 32-bit items: flags 0x3, functions
  // 0x24, decorations 0x1a, then two zeros.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(ventana->internalWinId()), motif, motif, 32,
                      5, pistas);
  xcb_flush(c);
}
}  // namespace MarcoX11
