// SPDX-License-Identifier: GPL-3.0-or-later
// corregir: the scanned answer sheets of an exam marked against the key inside its PDF, into a
// CSV of marks, one row per sheet, in the order of the student numbers.
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "formato/Windows1252.h"
#include "temario/Archivos.h"
#include "temario/ClaveExamen.h"
#include "temario/DispositivoSalida.h"
#include "temario/LectorCsv.h"
#include "temario/Mensajes.h"
#include "temario/ModuloExamen.h"
#include "temario/Ordenes.h"

using namespace Mensajes;

namespace {

// One student's sheet: its pages put together.
struct Hoja {
  QString numero;
  // Counted from 0, so that it indexes the key's modelos: 'A' is 0, 'C' is 2.
  int modelo = 0;
  QString respuestas;  // a character a question; '?' where no page gave it
  // These texts also steer the code: the sort and the class list lookup search them for «número
  // dudoso», so its wording must stay the same everywhere.
  QStringList avisos;
  QString donde;  // file and page of its first page, to name it
};

// Quotes a cell only when it holds a comma, a quote or a line break, doubling the quotes inside:
// a,"b" becomes "a,""b""".
QString Celda(const QString& t) {
  if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')) &&
      !t.contains(QLatin1Char('\r')))
    return t;
  return QLatin1Char('"') + QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Form D splits an accented letter into its base and a combining mark, and the marks are then
// dropped: « Número » gives «numero». For comparing headers only; the text shown keeps its
// accents.
QString SinTildes(QString t) {
  t = t.normalized(QString::NormalizationForm_D);
  t.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  return t.trimmed().toLower();
}

// The class list: a number column and a name column, found by their headers; every other
// column carried as it is.
struct Lista {
  QStringList cabecera;                                        // the carried columns' headers
  std::map<QString, std::pair<QString, QStringList>> alumnos;  // number → name, carried cells
};

// Gives Bien or the exit code to end with, the error already told. The caller tests the result as
// a condition, so Bien has to be zero.
int LeerLista(const QString& ruta, Lista& lista) {
  QString error;
  const int fd = Archivos::AbrirLectura(Archivos::Encontrar(ruta), Archivos::Admite::SoloNormales, &error);
  if (fd < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(ruta, error));
    return ArchivoInaccesible;
  }
  QByteArray datos;
  for (char trozo[1 << 16];;) {
    const qsizetype r = Archivos::Leer(fd, trozo, sizeof trozo);
    if (r <= 0) break;
    datos.append(trozo, r);
  }
  ::close(fd);
  // The list through the reader importar uses, over the bytes already read.
  QList<Csv::Fila> filas;
  {
    qsizetype leido = 0;
    // Gives 0 once every byte has been handed over, which is how the reader knows the end of its
    // input.
    Csv::Lector lector([&datos, &leido](char* destino, qsizetype n) {
      const qsizetype r = qMin(n, datos.size() - leido);
      std::memcpy(destino, datos.constData() + leido, static_cast<size_t>(r));
      leido += r;
      return r;
    });
    QList<Csv::Fallo> fallos;
    // Stops at the first fault, and a list with a fault is emptied below: it is refused whole
    // rather than used with students missing.
    for (Csv::Fila f; fallos.isEmpty() && lector.Siguiente(f, fallos);) filas << f;
    if (!fallos.isEmpty()) filas.clear();
  }
  if (filas.isEmpty()) {
    Error(QStringLiteral("%1 no es una lista de alumnos que se pueda leer como CSV. No se ha escrito nada.").arg(ruta));
    return Fallos;
  }
  // As importar takes a spreadsheet's CSV: UTF-8 if the whole file is, Windows-1252 otherwise.
  const bool utf8 = Csv::PrimerByteNoUtf8(datos) < 0;
  const auto Texto = [utf8](const QByteArray& c) {
    return (utf8 ? QString::fromUtf8(c) : Windows1252::Decodificar(c)).trimmed();
  };
  QStringList cab;
  for (const QByteArray& c : filas.front().campos) cab << Texto(c);
  int numero = -1, nombre = -1;
  for (int i = 0; i < cab.size(); ++i) {
    const QString c = SinTildes(cab[i]);
    // The first header that fits wins; a later one that also looks like a number is carried as an
    // ordinary column. «Nombre y apellidos» is taken too, as only its start is compared.
    if (numero < 0 && (c.startsWith(QStringLiteral("numero")) || c == QStringLiteral("n") ||
                       c == QStringLiteral("num") || c == QStringLiteral("alumno")))
      numero = i;
    else if (nombre < 0 && c.startsWith(QStringLiteral("nombre"))) nombre = i;
  }
  if (numero < 0 || nombre < 0) {
    Error(QStringLiteral("%1 ha de tener una columna «número» y otra «nombre» en su primera fila. "
                         "No se ha escrito nada.")
              .arg(ruta));
    return Fallos;
  }
  for (int i = 0; i < cab.size(); ++i)
    if (i != numero && i != nombre) lista.cabecera << cab[i];
  for (const Csv::Fila& f : filas.mid(1)) {
    QStringList celdas;
    for (const QByteArray& c : f.campos) celdas << Texto(c);
    // Rows without a number, such as blank lines at the end, can match no sheet. value gives an
    // empty text past the end of a short row, where an index would be out of range.
    if (celdas.value(numero).isEmpty()) continue;
    QStringList llevadas;
    // Goes by the header's columns, not the row's, so each student has exactly one cell for each
    // entry of cabecera and the marks stay aligned under their headers.
    for (int i = 0; i < cab.size(); ++i)
      if (i != numero && i != nombre) llevadas << celdas.value(i);
    // A number listed twice keeps its last row.
    lista.alumnos[celdas.value(numero)] = {celdas.value(nombre), llevadas};
  }
  return Bien;
}

}  // namespace

// Marks in two stages. First the key is taken from the exam's metadata, the outputs are opened,
// and each scan is read with Pagina, which files the answers of a page into hojas and gives back
// what the review shows of it. Then the sheets are sorted, marked whole and written as rows.
// Doubtful or unread pages do not stop the work: they are told, set sucio and make the exit code
// Fallos although the marks are written. Both outputs are finished only at the end, the review
// before the marks.
int Ordenes::Corregir(const Argumentos& a) {
  if (a.archivos.size() < 3)
    return UsoMal(QStringLiteral("corregir necesita EXAMEN.pdf, uno o más escaneos y NOTAS.csv."));
  const QString examen = a.archivos.front();
  const QString notas = a.archivos.back();
  // All but the first and last names: of four, the two in the middle are scans.
  const QStringList escaneos = a.archivos.mid(1, a.archivos.size() - 2);
  const bool reemplazar = a.Tiene(QStringLiteral("reemplazar"));
  QString porque;
  const ModuloExamen::Entrada* modulo = ModuloExamen::Cargado(&porque);
  if (!modulo) {
    Error(porque + QStringLiteral(" No se ha escrito nada."));
    return ArchivoInaccesible;
  }
  QString fallo;
  const auto xmp = modulo->metadatos(examen, &fallo);
  if (!xmp) {
    Error(QStringLiteral("no se ha podido leer %1: %2. No se ha escrito nada.").arg(examen, fallo));
    // A file that exists but gives no metadata is a fault in its content; one that does not exist
    // is an inaccessible file.
    return QFileInfo::exists(examen) ? Fallos : ArchivoInaccesible;
  }
  const auto clave = ::Examen::Clave::DesdeXmp(*xmp);
  if (!clave) {
    Error(
        QStringLiteral("%1 no es un examen de zorval-temario: no lleva su clave. No se ha escrito nada.").arg(examen));
    return Fallos;
  }
  // The exam's own penalty holds unless the option gives another.
  double penalizacion = clave->penalizacion;
  if (a.Tiene(QStringLiteral("penalizacion")) &&
      !LeerPenalizacion(a.Valor(QStringLiteral("penalizacion")), &penalizacion))
    return UsoMal(QStringLiteral("la penalización ha de ser un número de 0 a 1, no «%1».")
                      .arg(a.Valor(QStringLiteral("penalizacion"))));
  Lista lista;
  if (a.Tiene(QStringLiteral("alumnos")))
    if (const int e = LeerLista(a.Valor(QStringLiteral("alumnos")), lista)) return e;
  // Opened before the scans are read: a name that cannot be written is said at once.
  Archivos::Salida salida;
  QString error;
  if (const int e = salida.Abrir(notas, reemplazar, &error)) {
    Error(error);
    return e;
  }

  // The review beside it: NOTAS.csv gives NOTAS-revision.pdf.
  const bool conRevision = !salida.EsEstandar();
  QString nombreRevision = notas;
  // A name without that ending keeps it all: notas.txt gives notas.txt-revision.pdf.
  if (nombreRevision.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) nombreRevision.chop(4);
  nombreRevision += QStringLiteral("-revision.pdf");
  Archivos::Salida revisionSalida;
  if (conRevision)
    if (const int e = revisionSalida.Abrir(nombreRevision, reemplazar, &error)) {
      Error(error);
      return e;
    }
  // Declared before revision, which is given its address, so that it is destroyed after it.
  Dispositivo dispositivo(revisionSalida);
  dispositivo.open(QIODevice::WriteOnly);
  const std::unique_ptr<ModuloExamen::Revision> revision(conRevision ? modulo->revision(&dispositivo) : nullptr);
  if (conRevision && !revision) {
    Error(QStringLiteral("no se ha podido empezar %1. No se ha escrito nada.").arg(nombreRevision));
    return ArchivoInaccesible;
  }

  // The length of the first model stands for all of them; the range check in Pagina and the
  // answers of each sheet rest on it.
  const int n = static_cast<int>(clave->modelos.front().size());
  bool sucio = false;
  std::vector<Hoja> hojas;
  std::map<std::pair<QString, int>, size_t> porAlumno;       // (number, model) → its sheet, when the number is whole
  std::map<std::pair<QString, int>, QString> paginasVistas;  // (number, sheet page) → where it was
  // Run for one page at a time, with hojas and the two maps as its memory between pages and
  // between scans. The result is the page's stretch of the key and a line of summary, or no key
  // when the page was not taken.
  const auto Pagina = [&](const ModuloExamen::Lectura& l) -> ModuloExamen::Repaso {
    const QString donde = QStringLiteral("%1, página %2").arg(l.archivo).arg(l.pagina);
    if (!l.fallo.isEmpty()) {
      Error(QStringLiteral("%1: %2; no se ha leído.").arg(donde, l.fallo));
      sucio = true;
      return {};
    }
    const int modelo = l.codigo.modelo.unicode() - u'A';
    // This must come before anything is indexed: it keeps modelo within the key and the page's
    // questions within n. primera counts from 1, so with 40 questions a page that starts at 21 and
    // holds 20 ends at 21 + 20 - 1 = 40 and fits, and one holding 21 does not.
    if (l.codigo.examen != clave->examen || modelo >= static_cast<int>(clave->modelos.size()) ||
        l.codigo.primera + l.codigo.preguntas - 1 > n || l.codigo.digitos != clave->digitos) {
      Error(QStringLiteral("%1: es una hoja de otro examen; no se ha leído.").arg(donde));
      sucio = true;
      return {{}, QStringLiteral("No se ha leído: es una hoja de otro examen.")};
    }
    const bool numeroEntero = !l.numero.contains(QLatin1Char('*')) && !l.numero.contains(QLatin1Char('-'));
    if (!numeroEntero) {
      Error(QStringLiteral("%1: el número de alumno tiene una cifra dudosa o sin marcar (%2); la hoja se corrige "
                           "sin número.")
                .arg(donde, l.numero));
      sucio = true;
    }
    // The model is left out on purpose of the pair: the same number and page under another model
    // is a repeat too.
    const auto vista = std::make_pair(l.numero, l.codigo.pagina);
    if (numeroEntero && paginasVistas.count(vista)) {
      Error(QStringLiteral("%1: el número %2 ya estaba en %3.").arg(donde, l.numero, paginasVistas[vista]));
      sucio = true;
    }
    // The index a new sheet will have, unless the page joins one already begun.
    size_t h = hojas.size();
    const auto clavePorAlumno = std::make_pair(l.numero, modelo);
    // A page joins a sheet only with a whole number, the same model and a page not seen before.
    // Page 2 of a student thus completes the row begun by page 1, while a second page 1 gets a row
    // of its own and overwrites no answers.
    if (numeroEntero && !paginasVistas.count(vista) && porAlumno.count(clavePorAlumno)) {
      h = porAlumno[clavePorAlumno];
    } else {
      // Starts with every question as '?', so that those no page fills can be told apart from
      // blanks later.
      hojas.push_back({l.numero, modelo, QString(n, QLatin1Char('?')), {}, donde});
      if (numeroEntero && !porAlumno.count(clavePorAlumno)) porAlumno[clavePorAlumno] = h;
      if (numeroEntero && paginasVistas.count(vista)) hojas.back().avisos << QStringLiteral("número repetido");
      if (!numeroEntero) hojas.back().avisos << QStringLiteral("número dudoso");
    }
    // Recorded only after the tests above, which ask whether the page had been seen before this
    // one; any earlier and every page would look repeated. The first place is the one kept.
    if (numeroEntero && !paginasVistas.count(vista)) paginasVistas[vista] = donde;
    // A page with questions 21 to 40 fills positions 20 to 39. The text keeps its length n as long
    // as the page brings one character per question.
    hojas[h].respuestas.replace(l.codigo.primera - 1, l.codigo.preguntas, l.respuestas);
    const QString deLaPagina =
        clave->modelos[static_cast<size_t>(modelo)].mid(l.codigo.primera - 1, l.codigo.preguntas);
    // Counts this page alone, for the review; the mark in the CSV is worked out again over the
    // whole sheet.
    const ::Examen::Puntos p = ::Examen::Puntuar(l.respuestas, deLaPagina, penalizacion);
    return {deLaPagina, QStringLiteral("Alumno %1, modelo %2: %3 aciertos, %4 fallos, %5 en blanco%6")
                            .arg(l.numero, QString(l.codigo.modelo))
                            .arg(p.aciertos)
                            .arg(p.fallos)
                            .arg(p.blanco)
                            .arg(l.codigo.paginas > 1 ? QStringLiteral(" en esta hoja") : QString())};
  };
  for (const QString& e : escaneos) {
    QString f;
    // A scan that fails does not undo the pages it had already given, nor stop the scans after it.
    if (!modulo->leer(e, Pagina, revision.get(), &f)) {
      Error(QStringLiteral("%1: %2; no se ha leído.").arg(e, f));
      sucio = true;
    }
  }

  // By number; the sheets without a whole one at the end, as they came.
  std::stable_sort(hojas.begin(), hojas.end(), [](const Hoja& x, const Hoja& y) {
    const bool dx = x.avisos.contains(QStringLiteral("número dudoso")),
               dy = y.avisos.contains(QStringLiteral("número dudoso"));
    // Two doubtful sheets compare as equal, and the stable sort then leaves them in the order they
    // were scanned.
    if (dx || dy) return !dx && dy;
    // Compared as text, which is the order of the numbers while they have the same count of
    // digits: 0099 comes before 0100.
    return x.numero < y.numero;
  });
  // The header and the rows below are built apart, so a column added to one needs the same place
  // in the other.
  QString csv = QStringLiteral("alumno,modelo");
  if (a.Tiene(QStringLiteral("alumnos"))) {
    csv += QStringLiteral(",nombre");
    for (const QString& c : lista.cabecera) csv += QLatin1Char(',') + Celda(c);
  }
  csv += QStringLiteral(",respuestas,aciertos,fallos,blanco,nota,avisos\n");
  for (Hoja& h : hojas) {
    // Has to be asked before the '?' are turned into '-' below, after which a missing page looks
    // like unanswered questions.
    if (h.respuestas.contains(QLatin1Char('?'))) {
      Error(QStringLiteral("%1: falta una página de la hoja de %2.").arg(h.donde, h.numero));
      h.avisos << QStringLiteral("falta una página");
      sucio = true;
    }
    h.respuestas.replace(QLatin1Char('?'), QLatin1Char('-'));
    // The '*' stay in the answers written, so the row shows which questions were doubtful.
    const int dudosas = static_cast<int>(h.respuestas.count(QLatin1Char('*')));
    if (dudosas > 0) {
      Error(QStringLiteral("%1: %2 dudosa%3 en la hoja de %4, contada%3 en blanco.")
                .arg(h.donde,
                     dudosas == 1 ? QStringLiteral("una respuesta") : QStringLiteral("%1 respuestas").arg(dudosas),
                     dudosas == 1 ? QString() : QStringLiteral("s"), h.numero));
      h.avisos << (dudosas == 1 ? QStringLiteral("1 respuesta dudosa")
                                : QStringLiteral("%1 respuestas dudosas").arg(dudosas));
      sucio = true;
    }
    const ::Examen::Puntos p =
        ::Examen::Puntuar(h.respuestas, clave->modelos[static_cast<size_t>(h.modelo)], penalizacion);
    csv += Celda(h.numero) + QLatin1Char(',') + QChar(u'A' + h.modelo);
    if (a.Tiene(QStringLiteral("alumnos"))) {
      const auto al = lista.alumnos.find(h.numero);
      if (al == lista.alumnos.end()) {
        // A doubtful number was already told when its page was read, so its absence from the list
        // is not told again.
        if (!h.avisos.contains(QStringLiteral("número dudoso"))) {
          Error(QStringLiteral("%1: el número %2 no está en la lista de alumnos.").arg(h.donde, h.numero));
          sucio = true;
          h.avisos << QStringLiteral("no está en la lista");
        }
        // Empty cells for the name and each carried column: with two carried there are three
        // commas, and the answers still fall under their header.
        csv += QString(lista.cabecera.size() + 1, QLatin1Char(','));
      } else {
        csv += QLatin1Char(',') + Celda(al->second.first);
        for (const QString& c : al->second.second) csv += QLatin1Char(',') + Celda(c);
      }
    }
    // QString::number writes a decimal point whatever the locale, so the mark never brings a comma
    // that would split the cell. The notices go through Celda because they are free text.
    csv += QStringLiteral(",%1,%2,%3,%4,%5,%6\n")
               .arg(h.respuestas)
               .arg(p.aciertos)
               .arg(p.fallos)
               .arg(p.blanco)
               .arg(QString::number(p.nota, 'f', 2), Celda(h.avisos.join(QStringLiteral("; "))));
  }
  salida.Escribir(csv.toUtf8());  // a failure is told by Terminar
  // Both or neither: the review first, then the marks.
  if (revision) {
    // When it was the output that failed, this goes on to revisionSalida.Terminar, which tells
    // that error.
    if (!revision->Terminar() && !dispositivo.Fallado()) {
      Error(QStringLiteral("no se ha podido hacer %1. No se ha escrito nada.").arg(nombreRevision));
      return ArchivoInaccesible;
    }
    if (const int e = revisionSalida.Terminar(reemplazar, &error)) {
      Error(error + QStringLiteral(" No se ha escrito nada."));
      return e;
    }
  }
  if (const int e = salida.Terminar(reemplazar, &error)) {
    // The review was finished just above, so it is taken away again when the marks cannot be.
    if (conRevision) QFile::remove(nombreRevision);
    Error(error);
    return e;
  }
  // With the marks on standard output the message goes to stderr, to keep it out of the CSV. Each
  // arg fills the lowest marker left, so the fifth value lands in %7, right after the name.
  Decir(salida.EsEstandar() ? stderr : stdout,
        QStringLiteral("%1%7: %2 hoja%3 corregida%3%4.")
            .arg(salida.EsEstandar() ? QStringLiteral("Notas escritas") : salida.Nombre() + QStringLiteral(" escrito"))
            .arg(hojas.size())
            .arg(hojas.size() == 1 ? QString() : QStringLiteral("s"))
            .arg(sucio ? QStringLiteral("; lo dudoso o no leído se dice arriba") : QString())
            .arg(conRevision ? QStringLiteral(", con lo leído en cada hoja en %1").arg(nombreRevision) : QString()));
  return sucio ? Fallos : Bien;
}
