// SPDX-License-Identifier: GPL-3.0-or-later
// zorval-temario importar, comprobar and exportar, CSV, GIFT and Moodle XML, over 32 000,
// 320 000 and 640 000 rows, each beside its floor measured in the same run: reading the input
// and writing a file of the syllabus's size (synced, as the tool syncs), and `cat` of the
// syllabus. For Moodle XML, the floor of an import reads the bank with the same parser alone
// (Qt's QXmlStreamReader, every token, nothing kept), and that of an export is `cat` of its
// output. Time and peak memory of the process, medians of interleaved runs.
// Run: cmake --build build --target temario_flujo && build/bench/temario_flujo [FOLDER]
// With ZORVAL_TEMARIO_ANTES=PROGRAM, an older build is measured in the same run, row by row.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Medida {
  double segundos = 0;
  double megas = 0;  // peak resident memory
};

// A child process running f, its output to /dev/null: wall time and peak memory.
// Each run starts with nothing of the one before still to be written or freed: on a disk mounted
// with discard, the blocks of the last run's file are freed at the next commit, inside whichever
// run comes next.
Medida EnHijo(const std::function<void()>& f) {
  ::sync();
  const auto inicio = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int nulo = ::open("/dev/null", O_WRONLY);
    ::dup2(nulo, 1);
    f();
    std::_Exit(0);
  }
  int estado = 0;
  rusage uso{};
  ::wait4(pid, &estado, 0, &uso);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) std::fprintf(stderr, "un proceso falló (estado %d)\n", estado);
  return {s, uso.ru_maxrss / 1024.0};
}

void Ejecutar(std::vector<std::string> args) {
  std::vector<char*> v;
  for (std::string& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  ::execvp(v[0], v.data());
  std::_Exit(127);
}

// A file of the syllabus's size written and synced.
void EscribirSuelo(const std::string& destino, long filas) {
  std::vector<char> b(1 << 16);
  const int s = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::fill(b.begin(), b.end(), ' ');
  for (long long falta = filas * 2400LL; falta > 0; falta -= static_cast<long long>(b.size()))
    if (::write(s, b.data(), static_cast<size_t>(std::min<long long>(falta, b.size()))) < 0) std::_Exit(1);
  ::fsync(s);
  ::close(s);
}

// The floor of an import: the CSV read, a file of the syllabus's size written and synced.
void SueloImportar(const std::string& csv, const std::string& destino, long filas) {
  std::vector<char> b(1 << 16);
  const int e = ::open(csv.c_str(), O_RDONLY);
  while (::read(e, b.data(), b.size()) > 0) {
  }
  ::close(e);
  EscribirSuelo(destino, filas);
}

// The same for a Moodle XML bank: read by the parser the tool uses, fed as the tool feeds it.
void SueloXml(const std::string& xml, const std::string& destino, long filas) {
  QXmlStreamReader r;
  QByteArray b(1 << 16, Qt::Uninitialized);
  const int e = ::open(xml.c_str(), O_RDONLY);
  long tokens = 0;
  for (;;) {
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::Invalid) ++tokens;
    if (r.error() != QXmlStreamReader::PrematureEndOfDocumentError) break;
    const ssize_t n = ::read(e, b.data(), static_cast<size_t>(b.size()));
    if (n <= 0) break;
    r.addData(QByteArray(b.constData(), n));
  }
  ::close(e);
  if (tokens == 0) std::_Exit(1);
  EscribirSuelo(destino, filas);
}

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Fila {
  std::string tarea;
  long filas;
  Medida herramienta, suelo, antes;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string herramienta = ZORVAL_TEMARIO;
  std::string carpeta;
  if (argc > 1) {
    carpeta = argv[1];
  } else {
    char plantilla[] = "/tmp/temario_flujo-XXXXXX";
    carpeta = ::mkdtemp(plantilla);
  }
  const char* const otra = std::getenv("ZORVAL_TEMARIO_ANTES");
  const std::string antes = otra ? otra : "";
  constexpr int kVeces = 5;
  constexpr long kTamanos[] = {32000L, 320000L, 640000L};
  std::vector<Fila> filas;
  for (const long n : kTamanos) {
    ::unlink((carpeta + "/salida.xml").c_str());
    const std::string csv = carpeta + "/entrada.csv", pre = carpeta + "/t.pre", suelo = carpeta + "/suelo.pre";
    const std::string gift = carpeta + "/entrada.gift", preGift = carpeta + "/g.pre";
    const std::string xml = carpeta + "/entrada.xml", preXml = carpeta + "/x.pre", salidaXml = carpeta + "/salida.xml";
    {
      FILE* f = std::fopen(csv.c_str(), "w");
      for (long k = 1; k <= n; ++k)
        std::fprintf(f,
                     "\"¿Cuál es la pregunta número %ld de este temario, con sus tildes?\";\"La correcta, %ld\";"
                     "\"Una falsa\nen dos líneas\";\"Otra «falsa» más\"\r\n",
                     k, k);
      std::fclose(f);
      FILE* g = std::fopen(gift.c_str(), "w");
      for (long k = 1; k <= n; ++k)
        std::fprintf(g,
                     "::Pregunta %ld::¿Cuál es la pregunta número %ld de este temario, con sus tildes? {\n"
                     "=La correcta, %ld\n~Una falsa\\nen dos líneas\n~Otra «falsa» más\n}\n\n",
                     k, k, k);
      std::fclose(g);
      // As Moodle exports a bank: HTML in CDATA, the fields of each question it writes.
      FILE* x = std::fopen(xml.c_str(), "w");
      std::fprintf(x, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n");
      for (long k = 1; k <= n; ++k)
        std::fprintf(x,
                     "<!-- question: %ld  -->\n  <question type=\"multichoice\">\n    <name>\n      <text>Pregunta "
                     "%ld</text>\n    </name>\n    <questiontext format=\"html\">\n      <text><![CDATA[<p>¿Cuál es "
                     "la pregunta número %ld de este temario, con sus tildes?</p>]]></text>\n    </questiontext>\n"
                     "    <generalfeedback format=\"html\">\n      <text></text>\n    </generalfeedback>\n"
                     "    <defaultgrade>1.0000000</defaultgrade>\n    <penalty>0.3333333</penalty>\n"
                     "    <hidden>0</hidden>\n    <idnumber></idnumber>\n    <single>true</single>\n"
                     "    <shuffleanswers>true</shuffleanswers>\n    <answernumbering>abc</answernumbering>\n"
                     "    <answer fraction=\"100\" format=\"html\">\n      <text>La correcta, %ld</text>\n"
                     "      <feedback format=\"html\">\n        <text></text>\n      </feedback>\n    </answer>\n"
                     "    <answer fraction=\"0\" format=\"html\">\n      <text><![CDATA[<p>Una falsa<br>en dos "
                     "líneas</p>]]></text>\n      <feedback format=\"html\">\n        <text></text>\n      "
                     "</feedback>\n    </answer>\n    <answer fraction=\"0\" format=\"html\">\n      <text>Otra "
                     "&amp;laquo;falsa&amp;raquo; más</text>\n      <feedback format=\"html\">\n        "
                     "<text></text>\n      </feedback>\n    </answer>\n  </question>\n\n",
                     k, k, k, k);
      std::fprintf(x, "</quiz>\n");
      std::fclose(x);
    }
    // Each order as a program runs it: prog is the tool measured.
    struct Tarea {
      const char* nombre;
      std::function<void(const std::string& prog)> herramienta;
      std::function<void()> suelo;
      std::function<void()> antes;
    } tareas[] = {
        {"importar",
         [&](const std::string& h) {
           Ejecutar({h, "importar", "--sin-limite", csv, pre});
         },
         [&] { SueloImportar(csv, suelo, n); }, [&] { ::unlink(pre.c_str()); }},
        {"comprobar",
         [&](const std::string& h) {
           Ejecutar({h, "comprobar", pre});
         },
         [&] {
           Ejecutar({"cat", pre});
         },
         [] {}},
        {"exportar",
         [&](const std::string& h) {
           Ejecutar({h, "exportar", pre});
         },
         [&] {
           Ejecutar({"cat", pre});
         },
         [] {}},
        {"imp. gift",
         [&](const std::string& h) {
           Ejecutar({h, "importar", "--sin-limite", gift, preGift});
         },
         [&] { SueloImportar(gift, suelo, n); }, [&] { ::unlink(preGift.c_str()); }},
        {"exp. gift",
         [&](const std::string& h) {
           Ejecutar({h, "exportar", "--formato=gift", pre});
         },
         [&] {
           Ejecutar({"cat", pre});
         },
         [] {}},
        {"imp. xml",
         [&](const std::string& h) {
           Ejecutar({h, "importar", "--sin-limite", xml, preXml});
         },
         [&] { SueloXml(xml, suelo, n); }, [&] { ::unlink(preXml.c_str()); }},
        {"exp. xml",
         [&](const std::string& h) {
           Ejecutar({h, "exportar", "--formato=xml", pre});
         },
         [&] {
           Ejecutar({"cat", salidaXml});
         },
         [&] {
           if (::access(salidaXml.c_str(), F_OK) != 0)
             EnHijo([&] { Ejecutar({herramienta, "exportar", "--formato=xml", pre, salidaXml}); });
         }},
    };
    for (Tarea& t : tareas) {
      std::vector<double> th, mh, ts, ms, ta, ma;
      for (int v = 0; v < kVeces; ++v) {  // interleaved, so that a busy moment hits both
        t.antes();
        const Medida h = EnHijo([&] { t.herramienta(herramienta); });
        ::unlink(suelo.c_str());  // a new file, as the tool writes one, not one cut to nothing in the time
        const Medida s = EnHijo(t.suelo);
        th.push_back(h.segundos), mh.push_back(h.megas), ts.push_back(s.segundos), ms.push_back(s.megas);
        if (!antes.empty()) {
          t.antes();
          const Medida a = EnHijo([&] { t.herramienta(antes); });
          ta.push_back(a.segundos), ma.push_back(a.megas);
        }
      }
      filas.push_back({t.nombre,
                       n,
                       {Mediana(th), Mediana(mh)},
                       {Mediana(ts), Mediana(ms)},
                       antes.empty() ? Medida{} : Medida{Mediana(ta), Mediana(ma)}});
    }
  }
  std::printf("%-10s %8s %12s %10s %12s %10s %8s", "orden", "filas", "tiempo", "memoria", "suelo", "memoria", "razón");
  if (!antes.empty()) std::printf(" %12s %10s %8s", "antes", "memoria", "razón");
  std::printf("\n");
  for (const Fila& f : filas) {
    std::printf("%-10s %8ld %10.3f s %7.1f MB %10.3f s %7.1f MB %7.2fx", f.tarea.c_str(), f.filas,
                f.herramienta.segundos, f.herramienta.megas, f.suelo.segundos, f.suelo.megas,
                f.herramienta.segundos / f.suelo.segundos);
    if (!antes.empty())
      std::printf(" %10.3f s %7.1f MB %7.2fx", f.antes.segundos, f.antes.megas, f.antes.segundos / f.suelo.segundos);
    std::printf("\n");
  }
  const size_t porTamano = filas.size() / std::size(kTamanos);
  std::printf("\nDe 32 000 a 640 000 filas (20 veces más):\n");
  for (size_t k = 0; k < porTamano; ++k)
    std::printf("%-10s tiempo %5.2fx, memoria %5.2fx\n", filas[k].tarea.c_str(),
                filas[k + 2 * porTamano].herramienta.segundos / filas[k].herramienta.segundos,
                filas[k + 2 * porTamano].herramienta.megas / filas[k].herramienta.megas);
  if (argc <= 1) std::system(("rm -rf '" + carpeta + "'").c_str());
  return 0;
}
