// SPDX-License-Identifier: GPL-3.0-or-later
// 32 000 rows of CSV into a syllabus and its check, as `zorval-temario importar` and
// `comprobar` do them (the file written and read aside). Run: build/bench/temario_32000
#include <benchmark/benchmark.h>

#include "temario/Comprobaciones.h"
#include "temario/EscritorCsv.h"
#include "temario/LectorCsv.h"
#include "temario/Oraculos.h"

namespace {
QByteArray Csv32000() {
  QByteArray csv;
  // Each record has a line break inside quotes, so 32 000 records span 64 000 lines; arg(k) fills
  // both %1 marks.
  for (int k = 1; k <= 32000; ++k)
    csv += QStringLiteral("\"¿Cuál es la pregunta número %1 de este temario, con sus tildes?\";\"La correcta, %1\";"
                          "\"Una falsa\nen dos líneas\";\"Otra «falsa» más\"\r\n")
               .arg(k)
               .toUtf8();
  return csv;
}

void ImportarYComprobar(benchmark::State& estado) {
  const QByteArray csv = Csv32000();
  for (auto _ : estado) {
    const Temario::Importacion imp = Temario::DesdeCsv(csv);
    // The count also catches rows split or lost without a reported failure, which would make the
    // time meaningless.
    if (!imp.fallos.isEmpty() || imp.preguntas.size() != 32000) estado.SkipWithError("la entrada no se leyó");
    const QByteArray temario = Temario::ABytes(imp.preguntas);
    const Temario::Revision rev = Temario::Comprobar(temario);
    // Using the result keeps the compiler from dropping the check as dead code.
    benchmark::DoNotOptimize(rev.problemas.size());
  }
  // The library multiplies this by the iterations and divides by the time: 10 passes in 2 s give
  // 160 000 rows/s.
  estado.counters["filas/s"] = benchmark::Counter(32000, benchmark::Counter::kIsIterationInvariantRate);
  estado.SetBytesProcessed(estado.iterations() * csv.size());
}

void Exportar(benchmark::State& estado) {
  // Built before the loop, so the import stays out of the time and only ACsv is measured.
  const QByteArray temario = Temario::ABytes(Temario::DesdeCsv(Csv32000()).preguntas);
  for (auto _ : estado) benchmark::DoNotOptimize(Temario::ACsv(temario).size());
}
}  // namespace

BENCHMARK(ImportarYComprobar)->Unit(benchmark::kMillisecond);
BENCHMARK(Exportar)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
