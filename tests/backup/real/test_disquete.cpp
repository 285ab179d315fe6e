// SPDX-License-Identifier: GPL-3.0-or-later
// Backups onto real diskettes: small tmpfs file systems mounted in a private namespace.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/Disquete.h"
#include "formato/ArchivoEnCurso.h"
#include "formato/Carpeta.h"
#include "platform/Montajes.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"
#include "backup/real/Espacio.h"

namespace {
bool Dentro() { return EnHijo(); }

class Disquete : public Banco {
 protected:
  QString D() const { return qEnvironmentVariable("D"); }
  QStringList Orden() const { return Carpeta::Enumerar(mod->RutaApl, QStringLiteral(".pre")); }
  void CopiaCompleta(const QString& letra) {
    dialogos->mensajes.clear();
    dialogos->entradas = {letra};
    Disparar("MenCopTot");
  }
};

TEST_F(Disquete, LlenoAvisaYSigueConElSiguienteSinDejarCopiasCortadas) {
  if (!Dentro()) return CorrerEnEspacio(R"(mount -t tmpfs -o size=16k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")");
  // Four pages of 4 KiB. The diskette holds older copies of the first two syllabi (a page
  // each); the second has grown to three pages and no longer fits, the third takes one.
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"}) CrearTemario(n, 1);
  const QStringList orden = Orden();
  CrearTemario(orden[1], 4);
  Escribir(QDir(D()).filePath(orden[0]), "primera copia antigua");
  Escribir(QDir(D()).filePath(orden[1]), "segunda copia antigua");

  CopiaCompleta("a");
  // After the last syllabus, the one left out is named.
  EXPECT_EQ(
      Mensajes(*dialogos),
      (Avisos{Aviso(15, 65), Aviso(36, 16), {("No se ha copiado este temario:\r" + orden[1]).toStdString(), 16}}));
  QStringList todos = orden;
  todos.sort();
  EXPECT_EQ(Listado(D()), todos);  // the half-written copy is gone
  EXPECT_EQ(Contenido(QDir(D()).filePath(orden[0])), Leer(orden[0]));
  EXPECT_EQ(Contenido(QDir(D()).filePath(orden[1])), "segunda copia antigua");
  EXPECT_EQ(Contenido(QDir(D()).filePath(orden[2])), Leer(orden[2]));

  // One syllabus alone: the same message, and the command ends.
  dialogos->mensajes.clear();
  Elegir(orden[1]);
  dialogos->entradas = {"a"};
  Disparar("MenCopPar");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(36, 16)}));
  EXPECT_EQ(Listado(D()), todos);
  EXPECT_EQ(Contenido(QDir(D()).filePath(orden[1])), "segunda copia antigua");
}

TEST_F(Disquete, ProtegidoContraEscrituraDaElMensajeGeneral) {
  if (!Dentro())
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=64k tmpfs "$D"
printf vieja > "$D/uno.pre"
mount -o remount,ro "$D"
export ZORVAL_UNIDAD_A="$D")");
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"}) CrearTemario(n, 1);
  CopiaCompleta("A");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), AvisoGeneral()}));  // once: the command ends
  EXPECT_EQ(Listado(D()), QStringList{"uno.pre"});
  EXPECT_EQ(Contenido(QDir(D()).filePath("uno.pre")), "vieja");
}

TEST_F(Disquete, SinDisqueteMontadoLaUnidadNoEstaDisponible) {
  // The system's own drive folders: A has a diskette mounted, B is an empty folder.
  if (!Dentro())
    return CorrerEnEspacio(R"(unset ZORVAL_UNIDAD_A ZORVAL_UNIDAD_B
mount -t tmpfs tmpfs /media
mkdir /media/floppy0 /media/floppy1
mount -t tmpfs -o size=64k tmpfs /media/floppy0)");
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"}) CrearTemario(n, 2);
  CopiaCompleta("b");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(37, 16)}));
  EXPECT_TRUE(Listado("/media/floppy1").isEmpty());

  CopiaCompleta("A");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  EXPECT_EQ(Listado("/media/floppy0"), (QStringList{"dos.pre", "tres.pre", "uno.pre"}));
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"})
    EXPECT_EQ(Contenido(QString("/media/floppy0/") + n), Leer(n)) << n;
}
}  // namespace

namespace {
void Enlazar(const QString& destino, const QString& enlace) {
  QFile::remove(enlace);
  ASSERT_EQ(::symlink(QFile::encodeName(destino).constData(), QFile::encodeName(enlace).constData()), 0);
}
}  // namespace

// Pipes, devices and folders named like syllabi, directly or through links: no backup waits
// on one, or copies from one until the drive is full. One that replaces a syllabus after the
// listing is named, and the backup goes on.
TEST_F(Disquete, SoloCopiaArchivosRegularesYNuncaEspera) {
  if (!Dentro()) return CorrerEnEspacio(R"(mount -t tmpfs -o size=32k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")");
  QTemporaryDir fuera;
  ASSERT_EQ(::mkfifo(QFile::encodeName(fuera.filePath("tubo")).constData(), 0644), 0);
  Enlazar(fuera.filePath("tubo"), Ruta("tubo.pre"));
  Enlazar("/dev/zero", Ruta("cero.pre"));
  Enlazar(fuera.path(), Ruta("enlace a carpeta.pre"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Ruta("plano.pre")).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(Ruta("carpeta.pre")));
  CrearTemario("uno.pre", 1);
  CrearTemario("dos.pre", 2);
  Escribir(fuera.filePath("lejos.pre"), QByteArray(LongRegistro, 'x'));
  Enlazar(fuera.filePath("lejos.pre"), Ruta("lejos.pre"));  // a link to a syllabus is one
  QStringList temarios = Orden();
  const QStringList enOrden = temarios;
  temarios.sort();
  EXPECT_EQ(temarios, (QStringList{"dos.pre", "lejos.pre", "uno.pre"}));

  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  EXPECT_EQ(Listado(D()), temarios);
  for (const QString& n : temarios) EXPECT_EQ(Contenido(QDir(D()).filePath(n)), Leer(n)) << n.toStdString();

  // Between the listing and the copy, uno.pre becomes a link to /dev/zero and dos.pre one to
  // the pipe: each is named, the drive keeps their earlier copies, lejos.pre is copied.
  const QByteArray uno = Leer("uno.pre"), dos = Leer("dos.pre");
  plataforma->dialogos = std::make_unique<DialogosAlAvisar>(std::move(plataforma->dialogos), [&](const QString& t) {
    if (t != Texto(15)) return;
    Enlazar("/dev/zero", Ruta("uno.pre"));
    Enlazar(fuera.filePath("tubo"), Ruta("dos.pre"));
    Escribir(fuera.filePath("lejos.pre"), QByteArray(2 * LongRegistro, 'y'));
  });
  CopiaCompleta("a");
  const Avisos esperados{
      Aviso(15, 65), {(Texto(33) + "  uno.pre").toStdString(), 16}, {(Texto(33) + "  dos.pre").toStdString(), 16}};
  Avisos vistos = Mensajes(*dialogos);
  ASSERT_EQ(vistos.size(), 4u);
  const QStringList faltan = enOrden.filter(QRegularExpression("^(uno|dos)\\.pre$"));
  EXPECT_EQ(vistos.back(), (std::pair<std::string, int>{
                               ("No se han copiado estos 2 temarios:\r" + faltan.join('\r')).toStdString(), 16}));
  vistos.pop_back();
  std::sort(vistos.begin() + 1, vistos.end());
  Avisos ordenados = esperados;
  std::sort(ordenados.begin() + 1, ordenados.end());
  EXPECT_EQ(vistos, ordenados);
  EXPECT_EQ(Listado(D()), temarios);
  EXPECT_EQ(Contenido(QDir(D()).filePath("uno.pre")), uno);
  EXPECT_EQ(Contenido(QDir(D()).filePath("dos.pre")), dos);
  EXPECT_EQ(Contenido(QDir(D()).filePath("lejos.pre")), QByteArray(2 * LongRegistro, 'y'));
}

// What a backup killed half-way leaves on the drive (a hidden copy of its own temporary
// name, where the drive cannot keep a copy without a name) goes at the next backup; files
// of the user's that look like it, and everything else, are not touched.
TEST_F(Disquete, UnaCopiaInterrumpidaNoOcupaElDisqueteParaSiempre) {
  if (!Dentro())
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=16k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D"
head -c 12288 /dev/zero > "$D/.zorval-copia-8f3a0c21d9e4b7f6.tmp"
for n in .zorval.backup .zorval.Notas1 .zorval.Ab12Cd .zorval.lock .zorval-copia-8F3A0C21D9E4B7F6.tmp notas; do
  : > "$D/$n"
done
ln -s /dev/null "$D/.zorval-copia-0000000000000000.tmp")");
  CrearTemario("uno.pre", 2);  // two pages: fits only once the left-over is gone
  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  EXPECT_EQ(Listado(D()),
            (QStringList{".zorval-copia-0000000000000000.tmp", ".zorval-copia-8F3A0C21D9E4B7F6.tmp", ".zorval.Ab12Cd",
                         ".zorval.Notas1", ".zorval.backup", ".zorval.lock", "notas", "uno.pre"}));
  EXPECT_EQ(Contenido(QDir(D()).filePath("uno.pre")), Leer("uno.pre"));
}

// A file that reads on past its size (here /proc/self/pagemap: size 0, and a quarter of a
// terabyte to read) is copied as long as it was when its copy started, and fills nothing.
TEST_F(Disquete, NuncaCopiaMasDeLoQueMediaAlEmpezar) {
  if (!Dentro()) return CorrerEnEspacio(R"(mount -t tmpfs -o size=32k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")");
  ASSERT_TRUE(QFileInfo("/proc/self/pagemap").isFile());
  Enlazar("/proc/self/pagemap", Ruta("mapa.pre"));
  CrearTemario("uno.pre", 1);
  ASSERT_TRUE(Orden().contains("mapa.pre")) << "a regular file, as far as the folder tells";
  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  EXPECT_EQ(Listado(D()), (QStringList{"mapa.pre", "uno.pre"}));
  EXPECT_EQ(QFileInfo(QDir(D()).filePath("mapa.pre")).size(), 0);
  EXPECT_EQ(Contenido(QDir(D()).filePath("uno.pre")), Leer("uno.pre"));
}

namespace {
// On a FAT drive a.pre and A.PRE are one name: the first twin copied keeps it, the other is
// named twice (at once, and with everything left out at the end), also where the drive held
// an older copy under the second twin's spelling. An older copy of a syllabus without twins,
// in another case, is replaced under the drive's spelling.
// On a FAT drive without links, whose renames cannot refuse to replace, a file that another
// writer makes at the name just before the new one takes it is kept, bytes and all.
TEST_F(Disquete, EnUnaUnidadFatLoQueAparecioEnElNombreSeQueda) {
  if (!Dentro())
    return CorrerEnEspacio(GuionFat() + "\nexport LD_PRELOAD=" SIN_NOREPLACE " ZORVAL_APARECE='el que estaba'");
  const QString unidad = qEnvironmentVariable("ZORVAL_UNIDAD_A");
  ArchivoEnCurso nuevo(ArchivoEnCurso::Restos::PorCerrojo);
  ASSERT_TRUE(nuevo.Crear(QFile::encodeName(unidad), 0644, ArchivoEnCurso::Permisos::SiSePuede));
  ASSERT_TRUE(nuevo.Escribir(QByteArray("el nuevo")) && nuevo.Terminar());
  EXPECT_EQ(nuevo.Colocar(QFile::encodeName(QDir(unidad).filePath("uno.pre")), false),
            ArchivoEnCurso::Colocado::Existe);
  EXPECT_EQ(Contenido(QDir(unidad).filePath("uno.pre")), "el que estaba");
}

TEST_F(Disquete, EnUnaUnidadFatLosGemelosNoSePisan) {
  if (!Dentro()) return CorrerEnEspacio(GuionFat());
  const QString fat = qEnvironmentVariable("ZORVAL_UNIDAD_A");
  CrearTemario("a.pre", {Pregunta("Minúscula", "x", "y", "z")});
  CrearTemario("A.PRE", {Pregunta("MAYÚSCULA", "x", "y", "z"), Pregunta("Otra", "x", "y", "z")});
  CrearTemario("geo.pre", 2);
  Escribir(QDir(fat).filePath("GEO.PRE"), "copia antigua");
  const QStringList orden = Orden();
  const QStringList gemelos = orden.filter(QRegularExpression("^a\\.pre$", QRegularExpression::CaseInsensitiveOption));
  ASSERT_EQ(gemelos.size(), 2);
  Escribir(QDir(fat).filePath(gemelos[1]), "copia antigua del segundo");
  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos),
            (Avisos{Aviso(15, 65),
                    {QString("No se ha copiado %1: en esta unidad su nombre es el de %2, ya copiado.")
                         .arg(gemelos[1], gemelos[0])
                         .toStdString(),
                     16},
                    {("No se ha copiado este temario:\r" + gemelos[1]).toStdString(), 16}}));
  const QStringList enUnidad = Listado(fat);
  ASSERT_EQ(enUnidad.size(), 2) << enUnidad.join(' ').toStdString();
  // Read under the name the drive lists: this FUSE server keeps a stale size for another spelling.
  const QStringList a = enUnidad.filter(QRegularExpression("^a\\.pre$", QRegularExpression::CaseInsensitiveOption));
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(Contenido(QDir(fat).filePath(a[0])), Leer(gemelos[0]));
  const QStringList geo = enUnidad.filter(QRegularExpression("^geo\\.pre$", QRegularExpression::CaseInsensitiveOption));
  ASSERT_EQ(geo.size(), 1);
  EXPECT_EQ(Contenido(QDir(fat).filePath(geo[0])), Leer("geo.pre"));
}

// Memories mounted as a desktop mounts them, on loop devices made from image files (the real
// root is needed for those): the ones directly under /media/USER and /run/media/USER take the
// letters no diskette holds, in the order of their names (blanks and all); memory and system-disk mounts there
// do not count, and the variables still choose. Of two mounts on one folder the later is the one
// seen there. Whatever the machine itself has mounted under those folders is unmounted first, in
// this namespace only: the test sees only the memories it made.
TEST_F(Disquete, LasMemoriasDelEscritorioSonLasUnidades) {
  if (!Dentro())
    return CorrerEnEspacio(R"(unset ZORVAL_UNIDAD_A ZORVAL_UNIDAD_B
awk '$5 ~ "^/(run/)?media/" { print $5 }' /proc/self/mountinfo | sed 's/\\040/ /g' | sort -r |
  while IFS= read -r m; do umount -l "$m" 2>/dev/null || true; done
mount -t tmpfs tmpfs "$D"
mount -t tmpfs tmpfs /media
mount -t tmpfs tmpfs /run
U=$(id -un)
mkdir -p "/media/$U/ZETA DOS" /media/$U/RAM /media/$U/DISCO /media/$U/vacia /media/$U/otra/MAS /run/media/$U/ALFA \
  /media/$U/DOBLE /media/$U/TAPADA /media/floppy0 /media/floppy1
for n in ZETA ALFA MAS DOBLE TAPADA; do truncate -s 4M "$D/$n.img"; mkfs.ext2 -q -F "$D/$n.img"; done
mount -o loop "$D/ZETA.img" "/media/$U/ZETA DOS"
mount -o loop "$D/ALFA.img" /run/media/$U/ALFA
mount -o loop "$D/MAS.img" /media/$U/otra/MAS
mount -t tmpfs tmpfs /media/$U/RAM
mount --bind / /media/$U/DISCO
mount -t tmpfs tmpfs /media/$U/DOBLE
mount -o loop "$D/DOBLE.img" /media/$U/DOBLE
mount -o loop "$D/TAPADA.img" /media/$U/TAPADA
mount -t tmpfs tmpfs /media/$U/TAPADA)",
                           "-m");
  const QStringList memorias = Montajes::Memorias();
  ASSERT_EQ(memorias.size(), 3) << memorias.join(' ').toStdString();
  EXPECT_TRUE(memorias[0].startsWith("/run/media/") && memorias[0].endsWith("/ALFA")) << memorias[0].toStdString();
  EXPECT_TRUE(memorias[1].startsWith("/media/") && memorias[1].endsWith("/DOBLE")) << memorias[1].toStdString();
  EXPECT_TRUE(memorias[2].startsWith("/media/") && memorias[2].endsWith("/ZETA DOS")) << memorias[2].toStdString();

  CrearTemario("uno.pre", 1);
  CrearTemario("dos.pre", 2);
  for (const auto& [letra, carpeta] : {std::pair{"a", memorias[0]}, std::pair{"B", memorias[1]}}) {
    SCOPED_TRACE(letra);
    CopiaCompleta(letra);
    EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
    for (const char* n : {"uno.pre", "dos.pre"}) EXPECT_EQ(Contenido(QDir(carpeta).filePath(n)), Leer(n)) << n;
  }

  // A diskette in the first drive takes A:; the first memory moves to B:.
  ASSERT_EQ(std::system("mount -t tmpfs tmpfs /media/floppy0"), 0);
  EXPECT_EQ(Montajes::CarpetaDeUnidad("A"), "/media/floppy0");
  EXPECT_EQ(Montajes::CarpetaDeUnidad("b"), memorias[0]);
  // A variable still chooses.
  qputenv("ZORVAL_UNIDAD_B", QFile::encodeName(D()));
  EXPECT_EQ(Montajes::CarpetaDeUnidad("b"), D());
  qunsetenv("ZORVAL_UNIDAD_B");
  // Without diskette and memories, no drive is there.
  ASSERT_EQ(std::system("umount /media/floppy0 && umount /run/media/*/ALFA /media/*/ZETA\\ DOS /media/*/DOBLE"), 0);
  EXPECT_EQ(Montajes::CarpetaDeUnidad("a"), "");
  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(37, 16)}));
}
}  // namespace

namespace {
// Another process holds the drive folder's flock for 25 s (through the `flock` command): on a FAT
// drive every copy takes that lock shared; elsewhere the clean-up of a left-over takes it
// exclusively, so a shared holder is enough. The backup waits a short while with the window
// answering (a timer keeps running), then tells that the drive is not available; once the
// holder is gone, the same backup copies.
TEST_F(Disquete, OtroProcesoConElCerrojoDeLaUnidadNoDetieneLaVentana) {
  if (!Dentro()) {
    {
      SCOPED_TRACE("a FAT drive, held exclusively");
      CorrerEnEspacio(GuionFat() + "\nexport CERROJO=-x");
    }
    SCOPED_TRACE("a memory drive with a left-over, held shared");
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=64k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D" CERROJO=-s
: > "$D/.zorval-copia-8f3a0c21d9e4b7f6.tmp")");
  }
  CrearTemario("uno.pre", 1);
  CrearTemario("dos.pre", 2);
  const QString carpeta = qEnvironmentVariable("ZORVAL_UNIDAD_A");
  const QByteArray modo = qgetenv("CERROJO");
  QProcess tenedor;
  // The holder's own process keeps the lock: it goes when that process is killed.
  tenedor.start(QStringLiteral("sh"),
                {QStringLiteral("-ec"),
                 QStringLiteral("exec 9<\"$0\"; flock %1 9; exec sleep 25").arg(QString::fromLatin1(modo)), carpeta});
  ASSERT_TRUE(tenedor.waitForStarted());
  const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  bool tomada = false;  // the holder has it: a lock that clashes with it is refused
  for (int i = 0; i < 200 && !tomada; ++i) {
    tomada = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (tomada) break;
    ::flock(fd, LOCK_UN);
    ::usleep(20000);
  }
  ::close(fd);
  ASSERT_TRUE(tomada) << "flock did not take the drive";

  int latidos = 0;
  QTimer latido;
  QObject::connect(&latido, &QTimer::timeout, [&] { ++latidos; });
  latido.start(50);
  QElapsedTimer reloj;
  reloj.start();
  dialogos->mensajes.clear();
  dialogos->entradas = {"a"};
  Disparar("MenCopTot");
  const qint64 ms = reloj.elapsed();
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(37, 16)}));
  EXPECT_LT(ms, 10000) << "the backup waited for the holder";
  EXPECT_GE(latidos, static_cast<int>(ms / 50 / 3))
      << "the window did not answer while the backup waited: " << ms << " ms, " << latidos << " ticks";
  tenedor.kill();
  tenedor.waitForFinished();

  dialogos->mensajes.clear();
  dialogos->entradas = {"a"};
  Disparar("MenCopTot");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  for (const char* n : {"uno.pre", "dos.pre"}) EXPECT_EQ(Contenido(QDir(carpeta).filePath(n)), Leer(n)) << n;
}

// A FUSE FAT drive says "permission denied" when it is full: with less room left than the
// syllabus takes, that is the full-disk message, and the backup goes on with the next one.
TEST_F(Disquete, UnaFatLlenaQueNiegaElPermisoEstaLlena) {
  if (!Dentro())
    return CorrerEnEspacio(GuionFat(200) + R"(
head -c 1M /dev/zero >"$D/m/RELLENO" 2>/dev/null || true)");
  const QString fat = qEnvironmentVariable("ZORVAL_UNIDAD_A");
  for (const char* n : {"uno.pre", "dos.pre"}) CrearTemario(n, 4);
  const QStringList orden = Orden();
  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos),
            (Avisos{Aviso(15, 65),
                    Aviso(36, 16),
                    Aviso(36, 16),
                    {("No se han copiado estos 2 temarios:\r" + orden.join('\r')).toStdString(), 16}}));
  EXPECT_EQ(Listado(fat), QStringList{"RELLENO"});
}
}  // namespace
