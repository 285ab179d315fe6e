// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "platform/Plataforma.h"

// The real parts: Qt Multimedia, CUPS through Qt, the help viewer program, the drive folders,
// with the boxes given. The one place above platform/ that names the real versions of the ports.
std::unique_ptr<Plataforma> CrearPlataformaReal(std::unique_ptr<Dialogos> dialogos);
// The same with the real boxes, in the widget kit's frame.
std::unique_ptr<Plataforma> CrearPlataformaReal();
