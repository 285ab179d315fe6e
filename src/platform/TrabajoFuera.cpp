// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrabajoFuera.h"

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {
using Reloj = std::chrono::steady_clock;

// Shared by the waiting side and the thread, which may outlive it.
struct Estado {
  // m guards hecho and error. ultimo is atomic instead, since Latido writes it without the lock.
  std::mutex m;
  std::condition_variable cv;
  bool hecho = false;
  std::exception_ptr error;
  std::atomic<Reloj::rep> ultimo{Reloj::now().time_since_epoch().count()};
};

thread_local Estado* estadoPropio = nullptr;  // of the thread that runs a work
}  // namespace

int TrabajoFuera::PlazoMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("ZORVAL_UNIDAD_PLAZO_MS", &ok);
  // Unset, not a number, zero or negative: all give 15000.
  return ok && ms > 0 ? ms : 15000;
}

void TrabajoFuera::Latido() {
  if (estadoPropio) estadoPropio->ultimo = Reloj::now().time_since_epoch().count();
}

TrabajoFuera::Fin TrabajoFuera::Hacer(std::function<void()> trabajo, const std::function<void()>& mientras,
                                      int plazoMs) {
  auto estado = std::make_shared<Estado>();
  std::thread hilo([estado, trabajo = std::move(trabajo)] {
    estadoPropio = estado.get();
    std::exception_ptr error;
    try {
      trabajo();
    } catch (...) {
      // An exception leaving the thread's function would end the program, so it is carried over to
      // the waiting side.
      error = std::current_exception();
    }
    estadoPropio = nullptr;
    const std::lock_guard<std::mutex> cerrado(estado->m);
    estado->hecho = true;
    estado->error = error;
    estado->cv.notify_all();
  });
  const auto plazo = std::chrono::milliseconds(plazoMs);
  for (;;) {
    {
      std::unique_lock<std::mutex> cerrado(estado->m);
      // The lock is held only within this block, so mientras runs without it and the work can
      // report its end meanwhile.
      if (estado->cv.wait_for(cerrado, std::chrono::milliseconds(30), [&] { return estado->hecho; })) break;
    }
    // Counts from the last sign of life, not from the start: with 15000 ms and a Latido at second
    // 14, the work has until about second 29.
    if (Reloj::now() - Reloj::time_point(Reloj::duration(estado->ultimo.load())) > plazo) {
      hilo.detach();  // the stuck call is the system's now; the thread keeps only its own
      return Fin::Atascado;
    }
    if (mientras) mientras();
  }
  hilo.join();
  if (estado->error) std::rethrow_exception(estado->error);
  return Fin::Hecho;
}
