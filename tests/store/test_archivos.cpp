// SPDX-License-Identifier: GPL-3.0-or-later
// Syllabus files: the record format, the file slot, the fatal checks of opening and existence.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include "catalogue/Catalogo.h"
#include "comun/Banco.h"
#include "formato/ArchivoEnCurso.h"
#include "formato/Errores.h"
#include "formato/Windows1252.h"

TEST(Registro, CamposFijosDe600EnWindows1252) {
  RegPregunta r = Pregunta(QStringLiteral("¿Año?"), QStringLiteral("ñu"), QString(), QString(700, 'x'));
  const QByteArray b = r.ABytes();
  ASSERT_EQ(b.size(), 2400);
  EXPECT_EQ(b.mid(0, 5), QByteArray("\xBF"
                                    "A\xF1o?"));  // one byte each for ¿ and ñ
  EXPECT_EQ(b.mid(5, 595), QByteArray(595, ' '));
  EXPECT_EQ(b.mid(600, 2), QByteArray("\xF1u"));
  EXPECT_EQ(b.mid(1200, 600), QByteArray(600, ' '));  // empty text: 600 blanks
  EXPECT_EQ(b.mid(1800, 600), QByteArray(600, 'x'));  // cut to its first 600
  const RegPregunta leido = RegPregunta::DesdeBytes(b);
  EXPECT_EQ(leido.Enunciado.size(), 600);  // read back whole, blanks included
  EXPECT_EQ(SinBlancos(leido.Enunciado), QStringLiteral("¿Año?"));
  EXPECT_EQ(leido.Falsa2, QString(600, 'x'));
}

TEST(Registro, CodigoDePaginaEnAmbosSentidos) {
  QByteArray todos;
  for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
  EXPECT_EQ(Windows1252::Codificar(Windows1252::Decodificar(todos)), todos);
  EXPECT_EQ(Windows1252::Decodificar("\x80\x9C"), QStringLiteral("€œ"));
  // What the code page cannot hold is stored as '?', one byte.
  EXPECT_EQ(Windows1252::Codificar(QStringLiteral("a\u4E2Db\U0001F600")), QByteArray("a?b??"));
}

// The 32 bytes where Windows-1252 differs from Latin-1, as other programs write them; a
// round trip cannot see two entries swapped. The five unassigned bytes stay C1 controls.
TEST(Registro, LosBytesDe0x80A0x9FComoLosEscribeWindows) {
  QByteArray altos;
  for (int b = 0x80; b <= 0x9F; ++b) altos += static_cast<char>(b);
  EXPECT_EQ(Windows1252::Decodificar(altos),
            QStringLiteral("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"));
}

TEST(Registro, SaltosDeLineaComoCRLF) {
  EXPECT_EQ(TextoCajaACampo(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
  EXPECT_EQ(CampoATextoCaja(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
}

class Archivos : public Banco {};

TEST_F(Archivos, CuentaSoloRegistrosEnteros) {
  const struct {
    qint64 bytes;
    qint64 registros;
  } casos[] = {{0, 0}, {2400, 1}, {2 * 2400 - 1, 1}, {10 * 2400, 10}, {3 * 2400 + 1000, 3}};
  for (const auto& c : casos) {
    QFile f(Ruta("t.pre"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(c.bytes, ' '));
    f.close();
    mod->AbrirArchivo("t.pre");
    EXPECT_EQ(mod->Ranura.NumRegistros(), c.registros) << c.bytes;
    mod->Ranura.Cerrar();
  }
}

TEST_F(Archivos, AbrirCreaVacioYEscribirAnade) {
  mod->AbrirArchivo("nuevo.pre");
  EXPECT_EQ(mod->Ranura.NumRegistros(), 0);
  mod->Ranura.Escribir(1, Pregunta("P", "abc", "f1", "f2"));
  mod->Ranura.Cerrar();
  const QByteArray b = Leer("nuevo.pre");
  ASSERT_EQ(b.size(), 2400);
  EXPECT_EQ(b.mid(600, 600), QByteArray("abc") + QByteArray(597, ' '));
  EXPECT_TRUE(dialogos->mensajes.empty());
}

TEST_F(Archivos, NombreEnOtraCajaAbreEseArchivo) {
  CrearTemario("HISTORIA.PRE", 2);
  mod->AbrirArchivo("historia.pre");
  EXPECT_EQ(mod->Ranura.NumRegistros(), 2);
  mod->Ranura.Cerrar();
  EXPECT_FALSE(QFile::exists(Ruta("historia.pre")));  // no second file
}

// The fatal open message: "Error " description CR text two blanks name CR text 29.
static QString MensajeApertura(int numero, int texto, const QString& nombre) {
  return "Error " + DescripcionError(numero) + QChar(13) + Texto(texto) + "  " + nombre + QChar(13) + Texto(29);
}

TEST_F(Archivos, FalloAlAbrirMuestraSuTextoYTermina) {
  // A folder where the syllabus should be: path or file access error.
  QDir(carpeta.path()).mkdir("carpeta.pre");
  EsperarFin([&] { mod->AbrirArchivo("carpeta.pre"); });
  EXPECT_EQ(UltimoMensaje().texto, MensajeApertura(75, 33, "carpeta.pre"));
  EXPECT_EQ(UltimoMensaje().estilo, 0);

  // A socket cannot be opened as a file (disk not ready): a failure outside the list gives text 9.
  QLocalServer servidor;
  ASSERT_TRUE(servidor.listen(Ruta("socket.pre")));
  EsperarFin([&] { mod->AbrirArchivo("socket.pre"); });
  EXPECT_EQ(UltimoMensaje().texto, MensajeApertura(71, 9, "socket.pre"));

  // A program folder that has gone: file not found.
  mod->RutaApl = carpeta.path() + "/no-existe/";
  EsperarFin([&] { mod->AbrirArchivo("x.pre"); });
  EXPECT_EQ(UltimoMensaje().texto, MensajeApertura(53, 33, "x.pre"));
}

TEST_F(Archivos, DemasiadosArchivosAbiertos) {
  CrearTemario("t.pre", 1);
  rlimit antes{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &antes), 0);
  // Hold descriptors up to a low limit, then no more can be opened.
  rlimit bajo = antes;
  bajo.rlim_cur = 64;
  std::vector<int> abiertos;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &bajo), 0);
  for (int fd; (fd = ::dup(0)) >= 0;) abiertos.push_back(fd);
  EsperarFin([&] { mod->AbrirArchivo("t.pre"); });
  for (int fd : abiertos) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &antes);
  EXPECT_EQ(UltimoMensaje().texto, MensajeApertura(67, 32, "t.pre"));
}

TEST_F(Archivos, ComprobarArchivo) {
  CrearTemario("Bio.pre", 1);
  mod->ComprobarArchivo("BIO.PRE");  // letter case ignored: returns
  EXPECT_TRUE(dialogos->mensajes.empty());
  CrearTemario(".oculto.pre", 1);
  for (const char* nombre : {"nada.pre", ".oculto.pre"}) {
    EsperarFin([&] { mod->ComprobarArchivo(nombre); });
    EXPECT_EQ(UltimoMensaje().texto, QStringLiteral("Falta archivo  ") + nombre);
    EXPECT_EQ(UltimoMensaje().estilo, 16);
  }
}

TEST(RutaPrograma, UnSoloSeparador) {
  EXPECT_EQ(RutaConSeparador("/"), "/");
  EXPECT_EQ(RutaConSeparador("/opt/zorval"), "/opt/zorval/");
  EXPECT_EQ(RutaConSeparador("/opt/zorval/"), "/opt/zorval/");
  EXPECT_EQ(RutaConSeparador("/opt/Mi programa "), "/opt/Mi programa /");  // a blank is part of the name here
}

// Used by scripts/medir.sh to trace the system calls of one draw on a large file.
class Lectura : public Banco {};
TEST_F(Lectura, UnaPreguntaDeUnTemarioGrande) {
  {
    QFile f(Ruta("grande.pre"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
  }
  mod->AbrirArchivo("grande.pre");
  EXPECT_EQ(mod->Ranura.NumRegistros(), 100LL * 1024 * 1024 / 2400);
  EXPECT_EQ(mod->Ranura.Leer(20000).Enunciado.size(), 600);
  mod->Ranura.Cerrar();
}

// What a killed writer left, by each rule: by process, a hidden file of a process that is gone;
// by lock, a hidden file that nobody holds, and nothing while another process holds the folder.
// Files of the user's that look alike are never touched.
TEST(ArchivoEnCurso, CadaReglaQuitaSoloLoQueDejoQuienYaNoEscribe) {
  QTemporaryDir d;
  const pid_t muerto = fork();
  if (muerto == 0) _exit(0);
  ASSERT_GT(muerto, 0);
  ASSERT_EQ(waitpid(muerto, nullptr, 0), muerto);
  const QByteArray propio = QByteArray::number(getpid());
  const QByteArray libre = ".zorval-copia-8f3a0c21d9e4b7f6.tmp", tomado = ".zorval-copia-0123456789abcdef.tmp";
  const QList<QByteArray> quedan = {".zorval-temario-" + propio + "-abcdefgh", ".zorval-temario-1-abcdefgh",
                                    ".zorval-temario-notas", ".zorval-copia-8F3A0C21D9E4B7F6.tmp", tomado};
  for (const QByteArray& n :
       quedan + QList<QByteArray>{".zorval-temario-" + QByteArray::number(muerto) + "-abcdefgh", libre})
    Escribir(d.filePath(QString::fromLatin1(n)), "x");
  const int carpeta = open(QFile::encodeName(d.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int escribiendo =
      open(QFile::encodeName(d.filePath(QString::fromLatin1(tomado))).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(escribiendo, LOCK_EX), 0);

  const int otro = open(QFile::encodeName(d.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(otro, LOCK_SH), 0);  // another backup creating its copy
  int esperas = 0;
  EXPECT_FALSE(
      ArchivoEnCurso::QuitarRestos(carpeta, ArchivoEnCurso::Restos::PorCerrojo, [&] { return ++esperas < 3; }));
  EXPECT_EQ(esperas, 3);
  EXPECT_TRUE(QFile::exists(d.filePath(QString::fromLatin1(libre))));
  close(otro);

  EXPECT_TRUE(ArchivoEnCurso::QuitarRestos(carpeta, ArchivoEnCurso::Restos::PorProceso));
  EXPECT_TRUE(ArchivoEnCurso::QuitarRestos(carpeta, ArchivoEnCurso::Restos::PorCerrojo));
  QStringList esperado;
  for (const QByteArray& n : quedan) esperado << QString::fromLatin1(n);
  esperado.sort();
  EXPECT_EQ(Listado(d.path()), esperado);
  close(escribiendo);
  close(carpeta);
}
