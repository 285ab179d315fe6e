// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"
#include "app/FrmPr.h"
#include "app/PlataformaReal.h"
#include "platform/Dialogos.h"
#include "platform/SistemaVentanas.h"
#include "store/Temarios.h"

int main(int argc, char** argv) {
  ElegirSistemaVentanas();
  Aplicacion app(argc, argv);
  CargarTraducciones(app);
  auto plataforma = CrearPlataformaReal();
  // A program folder that cannot be used has been reported: nothing else starts.
  if (plataforma->carpetaPrograma.isEmpty()) return 1;
  Temarios mod(*plataforma);
  app.errorNoAtrapado = [&mod, &plataforma](int numero, const QString& descripcion) {
    plataforma->dialogos->MsgBox(QStringLiteral("Error %1").arg(numero) + QChar(13) + QChar(13) + descripcion,
                                 Estilo::StopAceptar);
    mod.Terminar(1);
  };
  FrmPr frm(mod, *plataforma);
  if (!frm.Form_Load()) return 0;
  frm.show();
  return app.exec();
}
