// Backups onto real diskettes: small tmpfs file systems mounted in a private namespace.
// Each case runs twice: here it starts `unshare -rm`, mounts what it needs and runs itself
// again inside, where the body does the work.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/Disquete.h"
#include "formato/Carpeta.h"
#include "comun/Banco.h"
#include "comun/Hijo.h"

namespace {
bool Dentro() { return EnHijo(); }

// Runs this test again under `unshare -rm sh -c guion`; $D is an empty folder for a diskette.
// Fails, never skips, when the namespace or the mount cannot be made.
void CorrerEnEspacio(const QString& guion) {
  QTemporaryDir d, registro;
  ASSERT_TRUE(d.isValid() && registro.isValid());
  const QString salida = registro.filePath(QStringLiteral("salida"));
  const pid_t hijo = LanzarHijoCon({"unshare", "-rm", "sh", "-ec", (guion + "\nexec \"$0\" \"$@\"").toUtf8()}, salida,
                                   {QFile::encodeName(QStringLiteral("D=") + d.path())});
  ASSERT_GT(hijo, 0) << "unshare cannot be started";
  const int estado = EsperarHijoHasta(hijo, 120);
  const std::string texto = Contenido(salida).toStdString();
  ASSERT_NE(estado, -1) << "the run inside the namespace did not end\n" << texto;
  ASSERT_TRUE(WIFEXITED(estado)) << texto;
  EXPECT_EQ(WEXITSTATUS(estado), 0) << "namespace, mount or test failed:\n" << texto;
  EXPECT_NE(texto.find("[  PASSED  ] 1 test."), std::string::npos) << texto;
}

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
  if (!Dentro())
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=16k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")");
  // Four pages of 4 KiB. The diskette holds older copies of the first two syllabi (a page
  // each); the second has grown to three pages and no longer fits, the third takes one.
  for (const char* n : {"uno.pre", "dos.pre", "tres.pre"}) CrearTemario(n, 1);
  const QStringList orden = Orden();
  CrearTemario(orden[1], 4);
  Escribir(QDir(D()).filePath(orden[0]), "primera copia antigua");
  Escribir(QDir(D()).filePath(orden[1]), "segunda copia antigua");

  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65), Aviso(36, 16)}));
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
  if (!Dentro())
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=32k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")");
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
  const Avisos esperados{Aviso(15, 65), {(Texto(33) + "  uno.pre").toStdString(), 16},
                         {(Texto(33) + "  dos.pre").toStdString(), 16}};
  Avisos vistos = Mensajes(*dialogos);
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
// name) goes at the next backup; nothing else is touched.
TEST_F(Disquete, UnaCopiaInterrumpidaNoOcupaElDisqueteParaSiempre) {
  if (!Dentro())
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=16k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D"
head -c 12288 /dev/zero > "$D/.zorval.Ab12Cd"
: > "$D/.zorval.lock"
: > "$D/.zorval.ABCDEFG"
: > "$D/notas"
ln -s /dev/null "$D/.zorval.Zz99zz")");
  CrearTemario("uno.pre", 2);  // two pages: fits only once the left-over is gone
  CopiaCompleta("a");
  EXPECT_EQ(Mensajes(*dialogos), (Avisos{Aviso(15, 65)}));
  EXPECT_EQ(Listado(D()), (QStringList{".zorval.ABCDEFG", ".zorval.Zz99zz", ".zorval.lock", "notas", "uno.pre"}));
  EXPECT_EQ(Contenido(QDir(D()).filePath("uno.pre")), Leer("uno.pre"));
}

// A file that reads on past its size (here /proc/self/pagemap: size 0, and a quarter of a
// terabyte to read) is copied as long as it was when its copy started, and fills nothing.
TEST_F(Disquete, NuncaCopiaMasDeLoQueMediaAlEmpezar) {
  if (!Dentro())
    return CorrerEnEspacio(R"(mount -t tmpfs -o size=32k tmpfs "$D"; export ZORVAL_UNIDAD_A="$D")");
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
