#include "app/Accesibilidad.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "app/CajaTexto.h"
#include "app/FrmPr.h"

namespace {
// Labels whose text other controls repeat: a repaint of one may follow a change of text.
bool EsRotuloLeido(const QString& nombre) {
  static const QStringList rotulos{QStringLiteral("LN"),     QStringLiteral("Label1"), QStringLiteral("Etiq"),
                                   QStringLiteral("EtiEA"),  QStringLiteral("Etique"), QStringLiteral("EtiExp"),
                                   QStringLiteral("EtiErr"), QStringLiteral("EtiF"),   QStringLiteral("EtiAci"),
                                   QStringLiteral("EtiA")};
  return rotulos.contains(nombre);
}

void Poner(QWidget* w, const QString& nombre, const QString& descripcion) {
  if (!w) return;
  // Only on a change: every change is announced to the reader.
  if (w->accessibleName() != nombre) w->setAccessibleName(nombre);
  if (w->accessibleDescription() != descripcion) w->setAccessibleDescription(descripcion);
}

QWidget* Hijo(QWidget* ventana, const char* nombre) { return ventana->findChild<QWidget*>(QLatin1String(nombre)); }

QString TextoDe(QWidget* ventana, const char* nombre) {
  auto* e = qobject_cast<QLabel*>(Hijo(ventana, nombre));
  return e ? e->text().simplified() : QString();
}

// A count of the chart: its word and its number, as "Fallos 2".
QString Cuenta(QWidget* ventana, const char* palabra, const char* numero) {
  const QString p = TextoDe(ventana, palabra), n = TextoDe(ventana, numero);
  if (p.isEmpty() || n.isEmpty()) return p + n;
  return p + QLatin1Char(' ') + n;
}

// The verdict or end box: its one label is what the box says, heard with its only button.
void Aviso(QWidget* ventana, const char* rotulo, const char* boton, const char* imagen, const QString& nombreImagen) {
  const QString texto = TextoDe(ventana, rotulo);
  Poner(ventana, QString(), texto);
  if (QWidget* b = Hijo(ventana, boton)) Poner(b, QString(), texto);
  Poner(Hijo(ventana, imagen), nombreImagen, QString());
}

bool CabeEnUnaLinea(const CajaTexto* caja, const QString& texto) {
  const QString t = texto.trimmed();
  if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) return false;
  const int margen = 2 * static_cast<int>(caja->document()->documentMargin()) + 2;
  return caja->fontMetrics().horizontalAdvance(t) <= caja->viewport()->width() - margen;
}

void Grafico(QWidget* v) {
  const QString fallos = Cuenta(v, "EtiErr", "EtiF"), aciertos = Cuenta(v, "EtiAci", "EtiA");
  const int numFallos = TextoDe(v, "EtiF").toInt(), numAciertos = TextoDe(v, "EtiA").toInt();
  const auto barra = [total = numFallos + numAciertos](const char* color, int n) {
    return QStringLiteral("Barra %1: %2 de %3 respuestas").arg(QLatin1String(color)).arg(n).arg(total);
  };
  Poner(Hijo(v, "EtiF"), fallos, QString());
  Poner(Hijo(v, "EtiA"), aciertos, QString());
  Poner(Hijo(v, "CuadroErr"), fallos, barra("roja", numFallos));
  Poner(Hijo(v, "CuadroAci"), aciertos, barra("verde", numAciertos));
  Poner(Hijo(v, "CuaTanPor"), QStringLiteral("Porcentaje"), QString());
  const QString resumen = TextoDe(v, "EtiExp") + QLatin1Char(' ') + fallos + QStringLiteral(", ") + aciertos;
  Poner(v, QString(), resumen);
  Poner(Hijo(v, "CmdCan"), QString(), resumen);
}
}  // namespace

namespace NombresAccesibles {
QString Caja(int indice, bool editando) {
  static const char* const editar[] = {"Pregunta", "Respuesta correcta", "Respuesta falsa uno", "Respuesta falsa dos"};
  if (indice == 0 || editando) return QString::fromUtf8(editar[indice]);
  return QStringLiteral("Respuesta %1").arg(indice);
}

QString Planteamiento(const QString& instruccion, const QString& enunciado, bool enunciadoCabe,
                      const QStringList& respuestas) {
  QStringList partes;
  const QString e = enunciado.simplified();
  if (!enunciadoCabe && !e.isEmpty()) partes << e;
  partes << instruccion;
  for (int i = 0; i < respuestas.size(); ++i) {
    QString r = respuestas[i].simplified();
    if (r.isEmpty()) continue;
    if (!r.back().isPunct()) r += QLatin1Char('.');
    partes << QStringLiteral("F%1: ").arg(i + 2) + r;
  }
  return partes.join(QLatin1Char(' '));
}
}  // namespace NombresAccesibles

Accesibilidad::Accesibilidad(FrmPr* principal) : QObject(principal), principal_(principal) {
  // The window's controls go before the window itself: stop reading it as soon as one goes.
  for (QObject* c : {static_cast<QObject*>(principal->TxbPe), static_cast<QObject*>(principal->TxbRe[0]),
                     static_cast<QObject*>(principal->TxbRe[1]), static_cast<QObject*>(principal->TxbRe[2]),
                     static_cast<QObject*>(principal->LN)})
    connect(c, &QObject::destroyed, this, [this] { principal_.clear(); });
}

void Accesibilidad::Instalar(FrmPr* principal) {
  auto* a = new Accesibilidad(principal);
  qApp->installEventFilter(a);
  a->Actualizar(principal);
}

void Accesibilidad::ActualizarPrincipal() {
  FrmPr* f = principal_;
  if (!f) return;
  // A box that can be typed in is for writing a question; otherwise it shows one.
  const bool editando = f->Modo == 2 || !f->TxbPe->isReadOnly();
  const QString instruccion = f->LN->text();
  if (editando) {
    Poner(f->TxbPe, NombresAccesibles::Caja(0, true), instruccion);
  } else {
    const QString enunciado = f->TxbPe->toPlainText();
    QStringList respuestas;
    for (const CajaTexto* c : f->TxbRe) respuestas << c->toPlainText();
    Poner(f->TxbPe, NombresAccesibles::Caja(0, false),
          NombresAccesibles::Planteamiento(instruccion, enunciado, CabeEnUnaLinea(f->TxbPe, enunciado), respuestas));
  }
  for (int i = 0; i < 3; ++i) {
    const QString tecla = editando ? QString() : QStringLiteral(" Se contesta con F%1.").arg(i + 2);
    Poner(f->TxbRe[i], NombresAccesibles::Caja(i + 1, editando), instruccion + tecla);
  }
}

void Accesibilidad::Actualizar(QWidget* v) {
  if (!v) return;
  if (v == principal_) {
    ActualizarPrincipal();
    return;
  }
  const QString nombre = v->objectName();
  if (nombre == QLatin1String("FrmCuadroLista")) {
    const QString titulo = TextoDe(v, "Label1");
    Poner(Hijo(v, "CuadList"), titulo.isEmpty() ? QStringLiteral("Temarios") : titulo,
          QStringLiteral("Los temarios de la carpeta del programa. Seleccionar uno lo elige."));
  } else if (nombre == QLatin1String("FrmImpBox")) {
    Poner(Hijo(v, "CuaT"), QStringLiteral("Nombre del temario"), TextoDe(v, "Etiq"));
  } else if (nombre == QLatin1String("FrmMB")) {
    Aviso(v, "EtiEA", "CmdCC", "Picture1", QStringLiteral("Icono de ZORVAL"));
  } else if (nombre == QLatin1String("FrmStp")) {
    Aviso(v, "Etique", "CmdCel", "CuaStp", QStringLiteral("Señal de prohibido el paso"));
  } else if (nombre == QLatin1String("FrmGRF")) {
    Grafico(v);
  }
}

void Accesibilidad::AntesDePregunta(FrmPr& f, const QString& enunciado, const QStringList& respuestas) {
  Poner(f.TxbPe, NombresAccesibles::Caja(0, false),
        NombresAccesibles::Planteamiento(f.LN->text(), enunciado, CabeEnUnaLinea(f.TxbPe, enunciado), respuestas));
  // The focus goes before the text: a reader that learnt of the box from its caret would speak
  // only the line there. Focused first, the box is read whole, with its new text.
  if (QAccessible::isActive() && f.TxbPe->isEnabled() && f.TxbPe->isVisible()) f.TxbPe->setFocus(Qt::OtherFocusReason);
}

void Accesibilidad::ActualizarDeferido(QWidget* ventana) {
  Actualizar(ventana);
  // The state may change right after the event (the mode is set after the boxes appear):
  // look again once the handler has run.
  if (pendiente_) return;
  pendiente_ = true;
  QTimer::singleShot(0, this, [this] {
    pendiente_ = false;
    for (QWidget* v : QApplication::topLevelWidgets())
      if (v->isVisible()) Actualizar(v);
  });
}

bool Accesibilidad::eventFilter(QObject* objeto, QEvent* evento) {
  switch (evento->type()) {
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::ReadOnlyChange:
      if (objeto->isWidgetType()) ActualizarDeferido(static_cast<QWidget*>(objeto)->window());
      break;
    case QEvent::Paint:
      if (auto* e = qobject_cast<QLabel*>(objeto); e && EsRotuloLeido(e->objectName())) ActualizarDeferido(e->window());
      break;
    default:
      break;
  }
  return false;
}
