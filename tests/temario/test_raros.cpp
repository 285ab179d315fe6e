// SPDX-License-Identifier: GPL-3.0-or-later
// The tool against odd files and odd systems, each the real thing: a mixed encoding, a
// spreadsheet's Unicode text, a pipe whose writer comes late, thousands of parts, a sparse
// file, a FAT drive through FUSE, btrfs; and the small slips of the file work.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "Orden.h"
#include "comun/Banco.h"
#include "formato/Carpeta.h"
#include "formato/Windows1252.h"
#include "temario/Archivos.h"
#include "temario/Temario.h"

namespace {

class Raros : public EnCarpetaTemporal {
 protected:
  Salida Importar(const QString& entrada, QStringList opciones = {}, const QString& destino = QStringLiteral("t.pre")) {
    return ZorvalTemario(QStringList{QStringLiteral("importar")} + opciones +
                         QStringList{Ruta(entrada), Ruta(destino)});
  }
};

// A command line run by a shell in a mount namespace of its own ("-rm": with a user namespace;
// "-m": real root, which loop devices need). Its mounts go with it, however it ends.
// Bounded in time: the guion bounds each run of the tool, and a namespace still going after
// four minutes is killed, its mounts with it.
Salida EnEspacio(const QByteArray& opciones, const QString& guion, const QString& carpeta) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("T"), QStringLiteral(ZORVAL_TEMARIO));
  e.insert(QStringLiteral("D"), carpeta);
  QProcess p;
  p.setProcessEnvironment(e);
  p.start(QStringLiteral("unshare"), {QString::fromLatin1(opciones), QStringLiteral("--kill-child"),
                                      QStringLiteral("sh"), QStringLiteral("-c"), guion});
  if (!p.waitForStarted(10000)) return {};
  p.closeWriteChannel();
  if (!p.waitForFinished(240000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

QByteArray Utf16(const QString& texto, bool bom, bool grande) {
  QByteArray b;
  const QString t = bom ? QChar(0xFEFF) + texto : texto;
  for (const QChar c : t) {
    const char alto = static_cast<char>(c.unicode() >> 8), bajo = static_cast<char>(c.unicode() & 0xFF);
    b.append(grande ? alto : bajo).append(grande ? bajo : alto);
  }
  return b;
}

// A GIFT or Aiken file has one encoding: UTF-8 throughout, or Windows-1252 throughout (said
// once); a file that mixes them, even within one line, is refused naming the lines.
TEST_F(Raros, UnArchivoDeTextoTieneUnaSolaCodificacion) {
  const struct {
    const char* nombre;
    QByteArray texto;
    QStringList opciones;
    int estado;
    QStringList mensajes;  // each in the standard error
    QByteArray primera;    // the first record's question, when written
  } casos[] = {
      {"mezcla.gift",
       "\xc2\xbfQu\xc3\xa9 coraz\xc3\xb3n late\x85? {=a ~b ~c}\n",
       {},
       1,
       {"línea 1: mezcla dos codificaciones", "--codificacion=utf-8 o --codificacion=windows-1252"},
       {}},
      {"dos.gift",
       "\xc2\xbfQu\xc3\xa9 coraz\xc3\xb3n? {=a ~b ~c}\n\nCaf\xe9 {=a ~b ~c}\n",
       {},
       1,
       {"línea 3: no es texto UTF-8 (byte 0xe9 en la posición 4), y la línea 1 sí lo es: el archivo mezcla dos "
        "codificaciones"},
       {}},
      {"dos.gift",
       "Caf\xe9 {=a ~b ~c}\n\n\xc2\xbfQu\xc3\xa9? {=a ~b ~c}\n",
       {},
       1,
       {"línea 3: es texto UTF-8, pero la línea 1 no lo es: el archivo mezcla dos codificaciones"},
       {}},
      {"mezcla.aiken",
       "\xc2\xbfQu\xc3\xa9?\nA. s\xed\nB. no\nC. nunca\nANSWER: A\n",
       {},
       1,
       {"línea 2: no es texto UTF-8", "la línea 1 sí lo es"},
       {}},
      {"cp.gift",
       "\xbfQu\xe9 coraz\xf3n\x85? {=a ~b ~c}\n\n\xbfY? {=s\xed ~b ~c}\n",
       {},
       0,
       {"no es UTF-8: se ha leído como Windows-1252"},
       "\xbfQu\xe9 coraz\xf3n\x85?"},
      {"cp.gift",
       "\xbfQu\xe9 coraz\xf3n\x85? {=a ~b ~c}\n",
       {"--codificacion=windows-1252"},
       0,
       {},
       "\xbfQu\xe9 coraz\xf3n\x85?"},
      {"mezcla.gift",
       "\xc2\xbfQu\xc3\xa9? {=a ~b ~c}\n",
       {"--codificacion=windows-1252"},
       0,
       {},
       "\xc2\xbfQu\xc3\xa9?"},
      {"cp.gift",
       "Caf\xe9 {=a ~b ~c}\n",
       {"--codificacion=utf-8"},
       1,
       {"línea 1: no es texto UTF-8 (byte 0xe9 en la posición 4)"},
       {}},
      {"bien.gift", "\xc2\xbfQu\xc3\xa9 coraz\xc3\xb3n? {=a ~b ~c}\n", {}, 0, {}, "\xbfQu\xe9 coraz\xf3n?"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    QFile::remove(Ruta(QStringLiteral("t.pre")));
    Escribir(Ruta(QLatin1String(c.nombre)), c.texto);
    const Salida s = Importar(QLatin1String(c.nombre), c.opciones);
    EXPECT_EQ(s.estado, c.estado) << s.error.toStdString();
    for (const QString& m : c.mensajes) EXPECT_TRUE(s.error.contains(m)) << s.error.toStdString();
    if (c.mensajes.isEmpty()) {
      EXPECT_EQ(s.error, QString());
    } else if (c.estado == 0) {
      EXPECT_EQ(s.error.count(u'\n'), 1) << s.error.toStdString();
    }
    if (c.estado == 0) EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))).left(LongCampo), Campo(c.primera));
    else EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));
  }
}

// A spreadsheet's "Unicode text" (UTF-16, tabs between cells) is recognised and how to save
// it is said, in one line; a UTF-8 text with tabs is told about its separator.
TEST_F(Raros, UnTextoUnicodeOConTabuladoresDiceComoGuardarlo) {
  const QString hoja = QStringLiteral("Pregunta\tCorrecta\tFalsa uno\tFalsa dos\r\n¿Qué?\tSí\tNo\tNunca\r\n");
  QByteArray larga = hoja.toUtf8();
  for (int k = 0; k < 12; ++k) larga += "P\tC\tF1\tF2\r\n";
  const struct {
    const char* nombre;
    QByteArray texto;
    QString mensaje;
  } casos[] = {
      {"hoja.txt", Utf16(hoja, true, false), "está en UTF-16"},
      {"hoja.csv", Utf16(hoja, true, false), "está en UTF-16"},
      {"hoja.csv", Utf16(hoja, false, false), "está en UTF-16"},
      {"hoja.csv", Utf16(hoja, true, true), "está en UTF-16"},
      {"hoja.gift", Utf16(QStringLiteral("¿Qué? {=a ~b ~c}\n"), true, false), "está en UTF-16"},
      {"tabs.csv", larga, "fila 1: las celdas están separadas por tabuladores"},
      {"tabs.txt", larga, "fila 1: las celdas están separadas por tabuladores"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre + (" " + c.texto.left(8).toHex().toStdString()));
    Escribir(Ruta(QLatin1String(c.nombre)), c.texto);
    const Salida s = Importar(QLatin1String(c.nombre));
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.error.contains(c.mensaje)) << s.error.toStdString();
    EXPECT_TRUE(s.error.contains(QStringLiteral("UTF-8"))) << s.error.toStdString();  // how to save it
    EXPECT_LE(s.error.count(u'\n'), 2) << s.error.toStdString();
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("t.pre"))));
  }
}

// A named pipe is read as cat reads one: the writer may start later, and is not left waiting.
TEST_F(Raros, UnaTuberiaConNombreSeLeeComoLaLeeCat) {
  const QString tubo = Ruta(QStringLiteral("hoja.csv"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0644), 0);
  QProcess escritor;
  escritor.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("sleep 0.5; printf 'P,C,F1,F2\\nQ,C,F1,F2\\n' > \"$1\""),
                  QStringLiteral("sh"), tubo});
  ASSERT_TRUE(escritor.waitForStarted(10000));
  const Salida s = Importar(QStringLiteral("hoja.csv"));
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))), Registro("P") + Registro("Q"));
  EXPECT_TRUE(escritor.waitForFinished(10000));
  if (escritor.state() != QProcess::NotRunning) escritor.kill();
  // A device is still no input.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Ruta(QStringLiteral("cero.csv"))));
  const Salida d = Importar(QStringLiteral("cero.csv"), {}, QStringLiteral("u.pre"));
  EXPECT_EQ(d.estado, 3);
  EXPECT_TRUE(d.error.contains(QStringLiteral("es un dispositivo"))) << d.error.toStdString();
}

// A ".txt" is taken for what its text is: a CSV may have braces in a field.
TEST_F(Raros, UnTxtSeTomaPorLoQueEs) {
  const struct {
    QByteArray texto;
    QByteArray primera;  // the first question written
  } casos[] = {
      {"\"Conjunto {1, 2}\",C,F1,F2\nQ;x,C,F1,F2\n", "Conjunto {1, 2}"},
      {"Qué {x};C;F1;F2\r\n", "Qué {x}"},
      {"Pregunta,Correcta,Falsa uno,Falsa dos\nLlaves {},C,F1,F2\n", "Llaves {}"},
      {"// comentario, con comas, tres\n::T::Una, dos, tres, cuatro {=a ~b ~c}\n", "Una, dos, tres, cuatro"},
      {"Cuál {\n=a\n~b\n~c\n}\n", "Cuál"},
      {"Cuál, dime, ya, ahora\nA. a\nB. b\nC. c\nANSWER: A\n", "Cuál, dime, ya, ahora"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    Escribir(Ruta(QStringLiteral("e.txt")), c.texto);
    const Salida s = Importar(QStringLiteral("e.txt"), {QStringLiteral("--reemplazar")});
    EXPECT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.pre"))).left(LongCampo),
              Campo(Windows1252::Codificar(QString::fromUtf8(c.primera))));
  }
}

// Part names stay short and in the chooser's order however many there are; the first fifty are
// A to Y and ZA to ZY.
TEST(PartesRaras, LosNombresCrecenDespacioYSeListanEnOrden) {
  const std::pair<qsizetype, const char*> sufijos[] = {{0, "A"}, {24, "Y"}, {25, "ZA"}, {49, "ZY"}};
  for (const auto& [n, sufijo] : sufijos) EXPECT_EQ(Temario::Sufijo(n), QLatin1String(sufijo)) << n;
  QList<qsizetype> muestra;
  for (qsizetype n = 0; n < 2000; ++n) muestra << n;
  for (qsizetype n = 2000; n < 100'000'000; n = n * 3 / 2 + 7) muestra << n << n + 1;
  QTemporaryDir dir;
  QStringList nombres;
  for (const qsizetype n : muestra) {
    const QString s = Temario::Sufijo(n);
    ASSERT_LE(s.size(), n < 100'000 ? 7 : 9) << n << " " << s.toStdString();
    nombres << QStringLiteral("Tema %1.pre").arg(s);
    ASSERT_TRUE(Temario::NombreAceptado(nombres.last().chopped(4), nullptr)) << s.toStdString();
    Escribir(dir.filePath(nombres.last()), {});
  }
  EXPECT_EQ(Carpeta::Temarios(dir.path()), nombres);
}

// Seventy thousand questions: seven thousand parts, each with a name the program accepts,
// listed in order; a name the file system cannot hold stops the import before any part is
// placed.
TEST_F(Raros, MuchasPartesTienenNombresQueCaben) {
  QByteArray csv;
  for (int k = 1; k <= 70'000; ++k) csv += "P" + QByteArray::number(k) + ",C,F1,F2\n";
  Escribir(Ruta(QStringLiteral("grande.csv")), csv);
  QDir().mkdir(Ruta(QStringLiteral("disco")));
  // On a memory file system, where seven thousand syncs take no time.
  const Salida s =
      EnEspacio("-rm",
                QStringLiteral("mount -t tmpfs -o size=200m tmpfs \"$D/disco\" && "
                               "timeout 120 \"$T\" importar --dividir \"$D/grande.csv\" \"$D/disco/Tema.pre\" "
                               ">\"$D/salida\" 2>\"$D/error\"; echo $?; timeout 60 \"$T\" listar \"$D/disco\""),
                dir.path());
  const QStringList lineas = s.salida.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lineas.size(), 7001) << s.error.toStdString() << s.salida.left(300).toStdString();
  EXPECT_EQ(lineas[0], QStringLiteral("0")) << Contenido(Ruta(QStringLiteral("error"))).left(500).toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("error"))), QByteArray());
  const QStringList escritas =
      QString::fromUtf8(Contenido(Ruta(QStringLiteral("salida")))).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(escritas.size(), 7000);
  for (qsizetype k = 0; k < 7000; ++k) {
    const QString nombre = QStringLiteral("Tema %1.pre").arg(Temario::Sufijo(k));
    ASSERT_TRUE(lineas[k + 1].startsWith(nombre + u' ')) << k << " " << lineas[k + 1].toStdString();
    ASSERT_TRUE(lineas[k + 1].endsWith(QStringLiteral("10 preguntas, lleno"))) << lineas[k + 1].toStdString();
    ASSERT_EQ(escritas[k], dir.filePath(QStringLiteral("disco/")) + nombre + QStringLiteral(" escrito: 10 preguntas."));
  }

  // 247 bytes of name: the first fifty parts fit in 255, the fifty-first does not.
  const QString largo = QString(247, u'x');
  csv.truncate(csv.indexOf("P511,"));
  Escribir(Ruta(QStringLiteral("medio.csv")), csv);
  const Salida l = Importar(QStringLiteral("medio.csv"), {QStringLiteral("--dividir")}, largo + QStringLiteral(".pre"));
  EXPECT_EQ(l.estado, 3);
  EXPECT_TRUE(l.error.contains(QStringLiteral("%1 %2.pre: el nombre tiene 256 bytes").arg(largo, Temario::Sufijo(50))))
      << l.error.left(600).toStdString();
  EXPECT_TRUE(l.error.contains(QStringLiteral("no se ha escrito ningún temario"))) << l.error.right(300).toStdString();
  EXPECT_EQ(Listado(dir.path()), (QStringList{"disco", "error", "grande.csv", "medio.csv", "salida"}));
}

// A sparse syllabus of 30 GB: exportar says at once what comprobar would, and writes nothing.
TEST_F(Raros, UnTemarioConHuecosNoSeExporta) {
  {
    QFile f(Ruta(QStringLiteral("hueco.pre")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Registro("Primera"));
    ASSERT_TRUE(f.resize(qint64(12'500'000) * LongRegistro));
  }
  for (const QString& formato : {QStringLiteral("--formato=csv"), QStringLiteral("--formato=gift")}) {
    SCOPED_TRACE(formato.toStdString());
    QElapsedTimer reloj;
    reloj.start();
    const Salida s = ZorvalTemario(
        {QStringLiteral("exportar"), formato, Ruta(QStringLiteral("hueco.pre")), Ruta(QStringLiteral("t.csv"))});
    EXPECT_LT(reloj.elapsed(), 10000);
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(
        s.error.contains(QStringLiteral("hueco.pre: 12499998 preguntas (la primera, la 3) están en huecos del "
                                        "archivo: solo bytes NUL, que ZORVAL no escribe; no se ha exportado nada.")))
        << s.error.toStdString();
    EXPECT_TRUE(s.error.contains(QStringLiteral("zorval-temario comprobar"))) << s.error.toStdString();
    EXPECT_EQ(Listado(dir.path()), QStringList{QStringLiteral("hueco.pre")});
  }
}

// A syllabus of many pieces of reading: every record once, in order, and the loose bytes at
// its end told.
TEST_F(Raros, UnTemarioGrandeSeLeeEnteroYEnOrden) {
  QByteArray temario;
  for (int k = 1; k <= 1300; ++k) temario += Registro("P" + QByteArray::number(k));
  Escribir(Ruta(QStringLiteral("grande.pre")), temario + "xyz");
  const Salida c = ZorvalTemario({QStringLiteral("comprobar"), Ruta(QStringLiteral("grande.pre"))});
  EXPECT_TRUE(c.salida.endsWith(QStringLiteral("grande.pre: 1300 preguntas, con 1 problema.\n")))
      << c.salida.toStdString();
  EXPECT_TRUE(c.salida.contains(QStringLiteral("quedan 3 bytes sueltos"))) << c.salida.toStdString();
  for (const bool cola : {true, false}) {
    Escribir(Ruta(QStringLiteral("grande.pre")), cola ? temario + "xyz" : temario.left(1280 * LongRegistro));
    const Salida x = ZorvalTemario({QStringLiteral("exportar"), Ruta(QStringLiteral("grande.pre"))});
    EXPECT_EQ(x.estado, 0) << x.error.toStdString();
    const QStringList filas = x.salida.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(filas.size(), cola ? 1300 : 1280);
    for (qsizetype k = 0; k < filas.size(); ++k)
      ASSERT_EQ(filas[k], QStringLiteral("\"P%1\",\"C\",\"F1\",\"F2\"").arg(k + 1));
  }
}

// The lines of the kernel's table of locks that say the program holds its lock: a flock of
// that file, on that device; not a POSIX lock, not one that waits.
TEST(TablaDeCerrojos, SoloUnFlockTomadoDeEseArchivo) {
  const struct {
    const char* linea;
    bool tomado;
  } casos[] = {
      {"1: FLOCK  ADVISORY  WRITE 1234 00:2d:5678 0 EOF\n", true},
      {"7: FLOCK  ADVISORY  READ  1234 00:2d:5678 0 EOF\n", true},
      {"1: FLOCK  ADVISORY  WRITE 1234 00:2e:5678 0 EOF\n", false},  // the same inode on another device
      {"1: FLOCK  ADVISORY  WRITE 1234 01:2d:5678 0 EOF\n", false},
      {"1: FLOCK  ADVISORY  WRITE 1234 00:2d:56789 0 EOF\n", false},
      {"2: POSIX  ADVISORY  WRITE 1234 00:2d:5678 0 EOF\n", false},
      {"3: OFDLCK ADVISORY  WRITE -1 00:2d:5678 0 EOF\n", false},
      {"1: -> FLOCK  ADVISORY  WRITE 99 00:2d:5678 0 EOF\n", false},  // waiting, not holding
      {"", false},
      {"basura", false},
  };
  for (const auto& c : casos) EXPECT_EQ(Archivos::LineaDeCerrojo(c.linea, 0x00, 0x2d, 5678), c.tomado) << c.linea;
  EXPECT_TRUE(
      Archivos::LineaDeCerrojo("4: FLOCK  ADVISORY  WRITE 1 fd:01:12345678901 0 EOF", 0xfd, 0x01, 12345678901ull));
}

// On a FAT drive through FUSE (no modes, no links, no nameless files): written, replaced,
// exported, and nothing else left on it.
TEST_F(Raros, EnUnaUnidadFatPorFuse) {
  Escribir(Ruta(QStringLiteral("n.csv")), "Nueva,C,F1,F2\n");
  Escribir(Ruta(QStringLiteral("o.csv")), "Otra,C,F1,F2\n");
  Escribir(Ruta(QStringLiteral("otra.pre")), Registro("Otra"));
  const Salida s = EnEspacio("-rm", QStringLiteral(R"(set -e
mkdir "$D/m"
mkfs.fat -C "$D/fat.img" 4096 >/dev/null
setpriv --pdeathsig KILL fusefat -f -o rw+ "$D/fat.img" "$D/m" >/dev/null 2>&1 &
for i in $(seq 200); do grep -q " $D/m .* - fuse" /proc/self/mountinfo && break; sleep 0.05; done
grep -q " $D/m .* - fuse" /proc/self/mountinfo
set +e
timeout 20 "$T" importar "$D/n.csv" "$D/m/Tema.pre"; echo "importar $?"
timeout 20 "$T" importar --reemplazar "$D/o.csv" "$D/m/Tema.pre"; echo "reemplazar $?"
timeout 20 "$T" exportar "$D/m/Tema.pre" "$D/m/tema.csv"; echo "exportar $?"
ls -A "$D/m" | wc -l
cat "$D/m/tema.csv"
cmp "$D/m/Tema.pre" "$D/otra.pre" && echo igual
fusermount -u "$D/m" 2>/dev/null || umount "$D/m")"),
                             dir.path());
  EXPECT_TRUE(s.salida.contains(QStringLiteral("importar 0\n")) &&
              s.salida.contains(QStringLiteral("reemplazar 0\n")) && s.salida.contains(QStringLiteral("exportar 0\n")))
      << s.salida.toStdString() << s.error.toStdString();
  // The two files and nothing else; the syllabus the second import wrote, and its CSV.
  EXPECT_TRUE(s.salida.contains(QStringLiteral("exportar 0\n2\n\"Otra\",\"C\",\"F1\",\"F2\"\r\nigual\n")))
      << s.salida.toStdString();
  EXPECT_FALSE(s.error.contains(QStringLiteral("Fallo de E/S"))) << s.error.toStdString();
}

// On btrfs, where a file's stat device is the subvolume's and the table of locks names the
// file system's, the running program's lock is seen, at the top and in a subvolume.
TEST_F(Raros, EnBtrfsSeVeElCerrojoDelPrograma) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0 || !QFile::exists(QStringLiteral("/dev/loop-control")))
    GTEST_SKIP() << "sin espacios de montaje o sin dispositivos de bucle";
  const Salida s = EnEspacio("-m", QStringLiteral(R"(set -e
mount -t tmpfs -o size=300m tmpfs "$D"
truncate -s 200M "$D/b.img"
mkfs.btrfs -q "$D/b.img" >/dev/null
mkdir "$D/m"
mount -o loop "$D/b.img" "$D/m"
btrfs -q subvolume create "$D/m/sub" >/dev/null
printf 'Vieja,C,F1,F2\n' > "$D/v.csv"
printf 'Nueva,C,F1,F2\n' > "$D/n.csv"
set +e
for c in "$D/m" "$D/m/sub"; do
  timeout 20 "$T" importar "$D/v.csv" "$c/Tema.pre" >/dev/null
  exec 9>"$c/.zorval.lock"
  flock -n 9
  timeout 20 "$T" importar --reemplazar "$D/n.csv" "$c/Tema.pre" 9>&-; echo "abierto $?"
  exec 9>&-
  timeout 20 "$T" exportar "$c/Tema.pre"
  timeout 20 "$T" importar --reemplazar "$D/n.csv" "$c/Tema.pre"; echo "cerrado $?"
done
umount "$D/m")"),
                             dir.path());
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(s.salida, QStringLiteral("abierto 5\n\"Vieja\",\"C\",\"F1\",\"F2\"\r\n") +
                          QStringLiteral("%1/m/Tema.pre escrito: 1 pregunta.\ncerrado 0\n").arg(dir.path()) +
                          QStringLiteral("abierto 5\n\"Vieja\",\"C\",\"F1\",\"F2\"\r\n") +
                          QStringLiteral("%1/m/sub/Tema.pre escrito: 1 pregunta.\ncerrado 0\n").arg(dir.path()))
      << s.error.toStdString();
}

// The statuses of a split import: the highest of every part's.
TEST_F(Raros, UnaImportacionDivididaDaElEstadoMasAlto) {
  QByteArray csv;
  for (int k = 0; k < 11; ++k) csv += "P,C,F1,F2\n";
  Escribir(Ruta(QStringLiteral("e.csv")), csv);
  Escribir(Ruta(QStringLiteral("T A.pre")), Registro("Vieja"));
  Escribir(Ruta(QStringLiteral("notas.txt")), "mías");
  ASSERT_TRUE(QFile::link(Ruta(QStringLiteral("notas.txt")), Ruta(QStringLiteral("T B.pre"))));
  const Salida s = Importar(QStringLiteral("e.csv"), {QStringLiteral("--dividir")}, QStringLiteral("T.pre"));
  EXPECT_EQ(s.estado, 4) << s.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("T A.pre"))), Registro("Vieja"));
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("notas.txt"))), "mías");
}

// Two cells that read like column names make a first row look like a header.
TEST_F(Raros, DosCeldasDeTituloParecenCabecera) {
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), Ruta(QStringLiteral("t.pre"))},
                                 "Pregunta,Correcta,París,Lisboa\nP,C,F1,F2\n");
  EXPECT_EQ(s.estado, 1);
  EXPECT_TRUE(
      s.error.contains(QStringLiteral("fila 1: parece una cabecera («Pregunta», «Correcta», «París», «Lisboa»)")))
      << s.error.toStdString();
}

// After the new syllabus takes its name, the folder is synced, so that the name survives a
// power cut.
TEST_F(Raros, LaCarpetaSeSincronizaTrasElNombre) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "sin strace";
  Escribir(Ruta(QStringLiteral("e.csv")), "P,C,F1,F2\n");
  for (const bool reemplazar : {false, true}) {
    SCOPED_TRACE(reemplazar);
    const QString registro = Ruta(QStringLiteral("strace"));
    QStringList args = {
        QStringLiteral("-f"),           QStringLiteral("-y"),
        QStringLiteral("-o"),           registro,
        QStringLiteral("-e"),           QStringLiteral("trace=rename,renameat,renameat2,link,linkat,fsync,fdatasync"),
        QStringLiteral(ZORVAL_TEMARIO), QStringLiteral("importar"),
        Ruta(QStringLiteral("e.csv")),  Ruta(QStringLiteral("t.pre"))};
    if (reemplazar) args.insert(args.size() - 2, QStringLiteral("--reemplazar"));
    // The leak checker of a sanitized build cannot run under ptrace.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("ASAN_OPTIONS"),
             e.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    const Salida s = ZorvalTemario(args, {}, QStringLiteral("strace"), e);
    ASSERT_EQ(s.estado, 0) << s.error.toStdString();
    const QStringList lineas = QString::fromUtf8(Contenido(registro)).split(u'\n');
    QFile::remove(registro);
    qsizetype nombrado = -1;
    for (qsizetype k = 0; k < lineas.size(); ++k)
      if (QRegularExpression(QStringLiteral("(rename|link)[a-z0-9]*\\(.*t\\.pre")).match(lineas[k]).hasMatch())
        nombrado = k;
    ASSERT_GE(nombrado, 0) << lineas.join(u'\n').toStdString();
    const QRegularExpression carpeta(QStringLiteral("fsync\\(\\d+<%1>\\)").arg(QRegularExpression::escape(dir.path())));
    EXPECT_TRUE(std::any_of(lineas.begin() + nombrado + 1, lineas.end(), [&](const QString& l) {
      return carpeta.match(l).hasMatch();
    })) << lineas.join(u'\n').toStdString();
  }
}

// What another run of the tool that still goes on has under its hidden names is its own.
TEST_F(Raros, LosRestosDeUnaOrdenQueSigueSeQuedan) {
  const QString vivo = QStringLiteral(".zorval-temario-%1-abcdefgh").arg(::getpid());
  const QString muerto = QStringLiteral(".zorval-temario-%1-abcdefgh").arg(0x3fffffff);
  Escribir(Ruta(vivo), "a medias");
  Escribir(Ruta(muerto), "a medias");
  Escribir(Ruta(QStringLiteral("e.csv")), "P,C,F1,F2\n");
  ASSERT_EQ(Importar(QStringLiteral("e.csv")).estado, 0);
  EXPECT_EQ(Listado(dir.path()), (QStringList{vivo, "e.csv", "t.pre"}));
}

// Where the file system has no nameless files, the syllabus is written under a hidden name
// first: the right file at the end, and nothing else left.
TEST_F(Raros, SinArchivosSinNombreSeEscribeIgual) {
  Escribir(Ruta(QStringLiteral("e.csv")), "P,C,F1,F2\nQ,C,F1,F2\n");
  Escribir(Ruta(QStringLiteral("u.pre")), Registro("Vieja"));
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SIN_TMPFILE));
  for (const QString& destino : {QStringLiteral("t.pre"), QStringLiteral("u.pre")}) {
    const Salida s = ZorvalTemario(
        {QStringLiteral("importar"), QStringLiteral("--reemplazar"), Ruta(QStringLiteral("e.csv")), Ruta(destino)}, {},
        QStringLiteral(ZORVAL_TEMARIO), e);
    EXPECT_EQ(s.estado, 0) << s.error.toStdString();
    EXPECT_EQ(Contenido(Ruta(destino)), Registro("P") + Registro("Q"));
  }
  const Salida x =
      ZorvalTemario({QStringLiteral("exportar"), Ruta(QStringLiteral("t.pre")), Ruta(QStringLiteral("t.csv"))}, {},
                    QStringLiteral(ZORVAL_TEMARIO), e);
  EXPECT_EQ(x.estado, 0) << x.error.toStdString();
  EXPECT_EQ(Contenido(Ruta(QStringLiteral("t.csv"))), "\"P\",\"C\",\"F1\",\"F2\"\r\n\"Q\",\"C\",\"F1\",\"F2\"\r\n");
  EXPECT_EQ(Listado(dir.path()), (QStringList{"e.csv", "t.csv", "t.pre", "u.pre"}));
}

// A Windows-1252 CSV read as such because it was asked: no notice.
TEST(CodificacionDada, NoSeAvisa) {
  QTemporaryDir dir;
  const Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("--codificacion=windows-1252"),
                                  QStringLiteral("--dividir"), Fixtura(QStringLiteral("calc/biologia.csv")),
                                  dir.filePath(QStringLiteral("Biologia.pre"))});
  ASSERT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_FALSE(s.error.contains(QStringLiteral("Windows-1252"))) << s.error.toStdString();
  EXPECT_EQ(s.error.count(u'\n'), 1);  // the header left out
}

}  // namespace
