// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every road of a reader obeys alike, and the names a syllabus may be written to.
#include <QTemporaryDir>
#include <climits>

#include "Orden.h"
#include "temario/LectorGift.h"
#include "temario/Oraculos.h"
#include "temario/Temario.h"

namespace {

// A GIFT question goes straight to its record only when the full check would neither tell nor
// change anything: at that edge both roads give the same records and faults.
TEST(Gift, LaPreguntaDirectaYLaComprobadaDanLoMismo) {
  const QByteArray casos[] = {
      "P\xc2\x85?{=a ~b ~c}\n",                           // NEL, a C1 control
      "P?{=x\xc2\x80 ~b ~y\xc2\x9f}\n",                   // the first and last of them
      "P\xc2\xa0?{=\xc3\xa9 ~\xe2\x82\xac ~\xc5\x93}\n",  // the first after them; the code page's
      "P\x01?{=a ~b ~c}\nP\x7f?{=a ~b ~c}\n",             // C0 controls, DEL
      "P\xc4\x80?{=a ~b ~\xf0\x9f\x98\x80}\n",            // outside the code page; beyond the first plane
      "Que\xcc\x81?{=a ~b ~c}\n",                         // composed
      "P?{=" + QByteArray(597, 'x') + " ~b ~c}\nP?{=" + QByteArray(598, 'x') + " ~b ~c}\n",
  };
  for (const QByteArray& gift : casos) {
    SCOPED_TRACE(gift.toStdString());
    Gift::Importador campos(Csv::DesdeMemoria(gift), false), registros(Csv::DesdeMemoria(gift), false);
    QByteArray porCampos, porRegistros;
    Temario::Pregunta p;
    while (campos.Siguiente(p)) Temario::AnadirRegistro(porCampos, p);
    char r[LongRegistro];
    while (registros.Siguiente(r)) porRegistros.append(r, LongRegistro);
    EXPECT_EQ(porRegistros, porCampos);
    ASSERT_EQ(registros.Fallos().size(), campos.Fallos().size());
    for (qsizetype k = 0; k < campos.Fallos().size(); ++k)
      EXPECT_EQ(registros.Fallos()[k].texto, campos.Fallos()[k].texto);
  }
}

// A name of as many bytes as the folder holds is written; one more is refused before anything is.
TEST(Importar, UnNombreDeTantosBytesComoCabenSeEscribe) {
  QTemporaryDir dir;
  const QString cabe = dir.filePath(QString(NAME_MAX - 4, u'x') + QStringLiteral(".pre"));
  Salida s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), cabe}, "P,C,F1,F2\n");
  EXPECT_EQ(s.estado, 0) << s.error.toStdString();
  EXPECT_EQ(Contenido(cabe).size(), LongRegistro);
  const QString sobra = dir.filePath(QString(NAME_MAX - 3, u'x') + QStringLiteral(".pre"));
  s = ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), sobra}, "P,C,F1,F2\n");
  EXPECT_NE(s.estado, 0);
  EXPECT_TRUE(s.error.contains(QStringLiteral("el nombre tiene %1 bytes").arg(NAME_MAX + 1))) << s.error.toStdString();
  EXPECT_FALSE(QFile::exists(sobra));
}

// What exportar says of what it wrote, in the number of what it counts.
TEST(Exportar, UnaPreguntaSeDiceEnSingular) {
  QTemporaryDir dir;
  const QString temario = dir.filePath(QStringLiteral("uno.pre"));
  ASSERT_EQ(ZorvalTemario({QStringLiteral("importar"), QStringLiteral("-"), temario}, "P,C,F1,F2\n").estado, 0);
  for (const int n : {1, 2}) {
    const QString csv = dir.filePath(QStringLiteral("uno%1.csv").arg(n));
    const Salida s = ZorvalTemario({QStringLiteral("exportar"), temario, csv});
    EXPECT_EQ(s.salida, n == 1 ? QStringLiteral("1 pregunta exportada a %1.\n").arg(csv)
                               : QStringLiteral("2 preguntas exportadas a %1.\n").arg(csv));
    QFile f(temario);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(Contenido(temario));
  }
}

}  // namespace
