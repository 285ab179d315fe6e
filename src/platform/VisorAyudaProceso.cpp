// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VisorAyudaProceso.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include "platform/CanalAyuda.h"
#include "platform/Dialogos.h"

namespace {
// A viewer that lives but does not listen yet (it is starting) is asked again, from the
// event loop, for about five seconds.
constexpr int kReintentos = 25;
constexpr int kEntreReintentos = 200;
}  // namespace

VisorAyudaProceso::VisorAyudaProceso(const QString& carpetaPrograma, const QString& carpetaInstalada,
                                     Dialogos& dialogos)
    : carpeta_(carpetaPrograma), instalada_(carpetaInstalada), dialogos_(dialogos) {}

void VisorAyudaProceso::AbrirContenido(const QString& archivo) {
  Pedir({{QStringLiteral("operacion"), QStringLiteral("contenido")}, {QStringLiteral("archivo"), archivo}},
        kReintentos);
}

void VisorAyudaProceso::AbrirBusqueda(const QString& archivo, const QString& palabra) {
  Pedir({{QStringLiteral("operacion"), QStringLiteral("busqueda")},
         {QStringLiteral("archivo"), archivo},
         {QStringLiteral("palabra"), palabra}},
        kReintentos);
}

void VisorAyudaProceso::AbrirTema(const QString& archivo, int contexto) {
  Pedir({{QStringLiteral("operacion"), QStringLiteral("tema")},
         {QStringLiteral("archivo"), archivo},
         {QStringLiteral("contexto"), contexto}},
        kReintentos);
}

void VisorAyudaProceso::Pedir(const QJsonObject& peticion, int reintentos) {
  const QString ruta = CanalAyuda::Ruta(carpeta_);
  if (ruta.isEmpty() || !CanalAyuda::VisorVivo(ruta)) {
    Arrancar(peticion);
    return;
  }
  bool ajeno = false;
  if (CanalAyuda::Entregar(ruta, peticion, &ajeno)) return;
  // A dead channel (another user holds its name) is not asked again: a fresh viewer shows it.
  if (ajeno) {
    Arrancar(peticion);
    return;
  }
  if (reintentos <= 0) return;
  QTimer::singleShot(kEntreReintentos, &vida_, [this, peticion, reintentos] { Pedir(peticion, reintentos - 1); });
}

// No viewer alive: one starts with the request. If two start at once, the second hands its
// request to the first and ends.
void VisorAyudaProceso::Arrancar(const QJsonObject& peticion) {
  const QString programa = QDir(instalada_).filePath(QLatin1String(CanalAyuda::kPrograma));
  if (QFileInfo(programa).isExecutable() &&
      QProcess::startDetached(programa, CanalAyuda::Argumentos(peticion), carpeta_))
    return;
  dialogos_.MsgBox(QStringLiteral("No se puede abrir la ayuda: falta el visor de ayuda %1 en la carpeta del "
                                  "programa.")
                       .arg(QDir::toNativeSeparators(programa)),
                   Estilo::StopAceptar);
}
