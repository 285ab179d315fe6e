// SPDX-License-Identifier: GPL-3.0-or-later
// Which window system the program asks Qt for, on the desktops a user may have.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/SistemaVentanas.h"

namespace {
TEST(SistemaVentanas, SePrefiereXWaylandSalvoQueElUsuarioElija) {
  struct Caso {
    const char* nombre;
    EntornoGrafico entorno;
    bool xResponde;
    QByteArray esperado;
  } casos[] = {
      {"GNOME on Wayland with XWayland", {"", "wayland-0", "wayland", ":0"}, true, "xcb;wayland"},
      {"a compositor that sets no session type", {"", "wayland-0", "", ":1"}, true, "xcb;wayland"},
      {"session type alone", {"", "", "wayland", ":0"}, true, "xcb;wayland"},
      {"the user's own choice is kept", {"wayland", "wayland-0", "wayland", ":0"}, true, ""},
      {"Wayland alone", {"", "wayland-0", "wayland", ""}, true, ""},
      {"a stale DISPLAY with no server behind it", {"", "wayland-0", "wayland", ":0"}, false, ""},
      {"plain X11", {"", "", "x11", ":0"}, true, ""},
      {"no desktop at all", {"", "", "", ""}, true, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QByteArray preguntada;
    const auto alcanzable = [&](const QByteArray& p) {
      preguntada = p;
      return c.xResponde;
    };
    EXPECT_EQ(PlataformaQtElegida(c.entorno, alcanzable), c.esperado);
    if (!c.esperado.isEmpty()) {
      EXPECT_EQ(preguntada, c.entorno.pantallaX);
    }
  }
}

// A listening socket where an X server of that number would listen (abstract name, so that
// nothing is left on disk).
class ServidorFalso {
 public:
  explicit ServidorFalso(int numero) {
    const std::string nombre = "/tmp/.X11-unix/X" + std::to_string(numero);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::memcpy(dir.sun_path + 1, nombre.data(), nombre.size());
    s_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto largo = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nombre.size());
    ok_ = s_ >= 0 && ::bind(s_, reinterpret_cast<sockaddr*>(&dir), largo) == 0 && ::listen(s_, 4) == 0;
  }
  ~ServidorFalso() {
    if (s_ >= 0) ::close(s_);
  }
  bool ok() const { return ok_; }

 private:
  int s_ = -1;
  bool ok_ = false;
};

TEST(SistemaVentanas, UnaPantallaLocalSoloCuentaSiSuServidorEscucha) {
  const int numero = 6000 + static_cast<int>(QCoreApplication::applicationPid() % 3000);
  const QByteArray n = QByteArray::number(numero);
  ASSERT_FALSE(PantallaXAlcanzable(":" + n)) << "display " << numero << " is in use here";
  {
    ServidorFalso servidor(numero);
    ASSERT_TRUE(servidor.ok());
    for (const QByteArray& p : {":" + n, ":" + n + ".0", "unix:" + n})
      EXPECT_TRUE(PantallaXAlcanzable(p)) << p.constData();
    EXPECT_FALSE(PantallaXAlcanzable(":" + QByteArray::number(numero + 1)));
  }
  EXPECT_FALSE(PantallaXAlcanzable(":" + n));
  // Another host cannot be asked cheaply; Qt itself falls back to Wayland if it does not answer.
  EXPECT_TRUE(PantallaXAlcanzable("servidor:0"));
}
}  // namespace
