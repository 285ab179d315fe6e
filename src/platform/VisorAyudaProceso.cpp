#include "platform/VisorAyudaProceso.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include "platform/CanalAyuda.h"
#include "platform/Dialogos.h"

namespace {
// Long enough for a viewer busy opening a large file; a hung one is replaced after it.
constexpr int kEsperaVisor = 1500;
}  // namespace

VisorAyudaProceso::VisorAyudaProceso(const QString& carpetaPrograma, Dialogos& dialogos)
    : carpeta_(carpetaPrograma), dialogos_(dialogos) {}

void VisorAyudaProceso::AbrirContenido(const QString& archivo) {
  Pedir({{QStringLiteral("operacion"), QStringLiteral("contenido")}, {QStringLiteral("archivo"), archivo}});
}

void VisorAyudaProceso::AbrirBusqueda(const QString& archivo, const QString& palabra) {
  Pedir({{QStringLiteral("operacion"), QStringLiteral("busqueda")},
         {QStringLiteral("archivo"), archivo},
         {QStringLiteral("palabra"), palabra}});
}

void VisorAyudaProceso::AbrirTema(const QString& archivo, int contexto) {
  Pedir({{QStringLiteral("operacion"), QStringLiteral("tema")},
         {QStringLiteral("archivo"), archivo},
         {QStringLiteral("contexto"), contexto}});
}

void VisorAyudaProceso::Pedir(const QJsonObject& peticion) {
  if (CanalAyuda::Enviar(CanalAyuda::Ruta(carpeta_), peticion, kEsperaVisor)) return;
  // No viewer open yet: one starts with the request. If two start at once, the second hands
  // its request to the first and ends.
  const QString programa = QDir(carpeta_).filePath(QLatin1String(CanalAyuda::kPrograma));
  if (QFileInfo(programa).isExecutable() &&
      QProcess::startDetached(programa, CanalAyuda::Argumentos(peticion), carpeta_))
    return;
  dialogos_.MsgBox(QStringLiteral("No se puede abrir la ayuda: falta el visor de ayuda %1 en la carpeta del "
                                  "programa.")
                       .arg(QDir::toNativeSeparators(programa)),
                   Estilo::StopAceptar);
}
