// SPDX-License-Identifier: GPL-3.0-or-later
// Backups onto a drive whose every call takes a while, or one that hangs: a FUSE folder
// (unidad_lenta.py) mounted in a namespace of its own. The window goes on painting and
// answering the window manager meanwhile; a drive that does not answer is not available.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "backup/Disquete.h"
#include "backup/real/Espacio.h"
#include "comun/Banco.h"

namespace {
// $D/raiz through FUSE at $D/m, each call sleeping pausa seconds.
QString GuionLenta(const char* pausa) {
  return QStringLiteral(R"(mount -t tmpfs -o size=16m tmpfs "$D"
mkdir "$D/raiz" "$D/m"
setpriv --pdeathsig KILL /usr/bin/python3 "%1/tests/backup/real/unidad_lenta.py" "$D/raiz" %2 "$D/m" -f \
  >"$D/fuse.log" 2>&1 &
for i in $(seq 200); do grep -q " $D/m .* - fuse" /proc/self/mountinfo && break; sleep 0.05; done
grep -q " $D/m .* - fuse" /proc/self/mountinfo
export ZORVAL_UNIDAD_A="$D/m" RAIZ="$D/raiz")")
      .arg(QStringLiteral(ZORVAL_FUENTE), QLatin1String(pausa));
}

// The window manager's ping (_NET_WM_PING) sent to a window again and again from an X
// connection and a thread of their own: the answers that came within 200 ms.
class Ping {
 public:
  explicit Ping(xcb_window_t ventana) : hilo_([this, ventana] { Correr(ventana); }) {}
  ~Ping() {
    fin_ = true;
    hilo_.join();
  }
  std::atomic<int> enviados{0}, contestados{0};

 private:
  void Correr(xcb_window_t v) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return;
    }
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY;  // how the answer to the root is seen
    xcb_change_window_attributes(c, raiz, XCB_CW_EVENT_MASK, &mascara);
    const auto atomo = [c](const char* n) {
      xcb_intern_atom_reply_t* r =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(n)), n), nullptr);
      const xcb_atom_t a = r ? r->atom : 0;
      std::free(r);
      return a;
    };
    const xcb_atom_t protocolos = atomo("WM_PROTOCOLS"), ping = atomo("_NET_WM_PING");
    for (uint32_t sello = 1; !fin_; ++sello) {
      xcb_client_message_event_t e{};
      e.response_type = XCB_CLIENT_MESSAGE;
      e.format = 32;
      e.window = v;
      e.type = protocolos;
      e.data.data32[0] = ping;
      e.data.data32[1] = sello;
      e.data.data32[2] = v;
      xcb_send_event(c, 0, v, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
      xcb_flush(c);
      ++enviados;
      const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
      bool contestado = false;
      while (!contestado && std::chrono::steady_clock::now() < hasta) {
        while (xcb_generic_event_t* r = xcb_poll_for_event(c)) {
          const auto* m = reinterpret_cast<xcb_client_message_event_t*>(r);
          contestado = contestado || ((r->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == protocolos &&
                                      m->data.data32[0] == ping && m->data.data32[1] == sello);
          std::free(r);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (contestado) ++contestados;
    }
    xcb_disconnect(c);
  }
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

class UnidadLenta : public Banco {
 protected:
  QString Unidad() const { return qEnvironmentVariable("ZORVAL_UNIDAD_A"); }
  QString Raiz() const { return qEnvironmentVariable("RAIZ"); }
  // A full backup to A: with a timer beating every 50 ms; its time and the beats.
  std::pair<qint64, int> CopiaCompleta() {
    int latidos = 0;
    QTimer latido;
    QObject::connect(&latido, &QTimer::timeout, [&] { ++latidos; });
    latido.start(50);
    QElapsedTimer reloj;
    reloj.start();
    dialogos->mensajes.clear();
    dialogos->entradas = {"a"};
    Disparar("MenCopTot");
    return {reloj.elapsed(), latidos};
  }
};

// Every call a third of a second: the backup takes seconds, the window paints all along and,
// on a real display, answers the window manager's ping.
TEST_F(UnidadLenta, LaVentanaSiguePintandoYContestando) {
  if (!EnHijo()) return CorrerEnEspacio(GuionLenta("0.3"));
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  if (x11) {
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
  }
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"}) CrearTemario(n, 1);
  std::unique_ptr<Ping> ping;
  if (x11) ping = std::make_unique<Ping>(static_cast<xcb_window_t>(frm->winId()));
  const auto [ms, latidos] = CopiaCompleta();
  const int enviados = ping ? ping->enviados.load() : 0, contestados = ping ? ping->contestados.load() : 0;
  ping.reset();
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"}) EXPECT_EQ(Contenido(QDir(Raiz()).filePath(n)), Leer(n)) << n;
  EXPECT_GE(ms, 1500) << "the drive was not slow";
  EXPECT_GE(latidos, static_cast<int>(ms / 50 / 3)) << "the window stopped: " << ms << " ms, " << latidos << " beats";
  if (x11) {
    EXPECT_GE(enviados, 5);
    EXPECT_GE(contestados, enviados - 1) << "pings answered within 200 ms";
  }
}

// A drive whose call never comes back: after the drive's time limit (shortened here) it is not
// available, and the window is free again. When the call comes back at last, the work left
// behind ends by itself: no message, nothing named on the drive.
TEST_F(UnidadLenta, UnaUnidadColgadaNoEstaDisponible) {
  if (!EnHijo()) return CorrerEnEspacio(GuionLenta("0") + "\nexport ZORVAL_UNIDAD_PLAZO_MS=1500");
  for (const char* n : {"uno.pre", "dos.pre"}) CrearTemario(n, 1);
  Escribir(QDir(Raiz()).filePath("colgar"), "");
  const auto [ms, latidos] = CopiaCompleta();
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(37, 16)}));
  EXPECT_GE(ms, 1500);
  EXPECT_LT(ms, 6000);
  EXPECT_GE(latidos, static_cast<int>(ms / 50 / 3)) << "the window stopped while the drive hung";

  ASSERT_TRUE(QFile::remove(QDir(Raiz()).filePath("colgar")));
  QStringList queda;
  for (int i = 0; i < 100; ++i) {
    QTest::qWait(50);
    queda = Listado(Raiz());
    if (queda.isEmpty()) break;
  }
  EXPECT_TRUE(queda.isEmpty()) << queda.join(' ').toStdString();
  EXPECT_EQ(dialogos->mensajes.size(), 2u);
}
}  // namespace
