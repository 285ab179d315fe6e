#pragma once
#include <memory>

#include "platform/Plataforma.h"

// The real parts: Qt windows, Qt Multimedia, CUPS through Qt, the help viewer program, the
// drive folders. The one place above platform/ that names the real versions of the ports.
std::unique_ptr<Plataforma> CrearPlataformaReal();
