// SPDX-License-Identifier: GPL-3.0-or-later
// exportar: a syllabus as CSV, or as GIFT or Moodle XML for a question bank, to the standard
// output, a pipe or a new file.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "temario/Archivos.h"
#include "temario/Comprobaciones.h"
#include "temario/EscritorCsv.h"
#include "temario/EscritorGift.h"
#include "temario/EscritorXml.h"
#include "temario/LectorRegistros.h"
#include "temario/Mensajes.h"
#include "temario/Ordenes.h"

using namespace Mensajes;

namespace {

// A long syllabus is written by several threads at once, each reading its own part of the file
// into a piece of memory that its core keeps in cache, and writing that part's text; the parts
// are then given out in order. A unit of that work: pieces of kPieza records, as many as
// kPiezas, so that a unit takes long next to waking a thread.
// Built with ZORVAL_PIEZA=N, a piece is N records: small files then take this path too, to try it.
#ifdef ZORVAL_PIEZA
constexpr qsizetype kPieza = ZORVAL_PIEZA;
#else
constexpr qsizetype kPieza = 216;
#endif
constexpr qsizetype kPiezas = 8;
constexpr qsizetype kUnidad = kPieza * kPiezas;  // records

// How this export writes a record.
struct Forma {
  bool gift = false;
  bool xml = false;
  char separador = ',';
  QString nombre;  // for a question bank: the category and each question's title
  int cifras = 1;  // of the questions' numbers
  qsizetype maximo = 0;
};

// The writers of a question bank, one of each for each thread.
struct Escritores {
  explicit Escritores(const Forma& f) : gift(f.nombre, f.cifras), xml(f.nombre, f.cifras) {}
  Gift::Escritor gift;
  Xml::Escritor xml;
};

// What a stretch of the walk found beside the text it wrote, told in order once given out.
struct Cuenta {
  struct Problema {
    qsizetype k;  // its place in the stretch
    std::array<Temario::Campo, 4> campos;
    bool nul;  // nothing but NUL bytes: what a hole of the file reads as
  };
  qsizetype registros = 0;
  std::vector<Problema> problemas;  // rare
  qsizetype falsaVacia = 0, primeraVacia = 0;
  void Vaciar() {
    registros = falsaVacia = primeraVacia = 0;
    problemas.clear();
  }
};

bool SoloNul(const char* registro) {
  return std::all_of(registro, registro + LongRegistro, [](char b) { return b == '\0'; });
}

// The one step of the walk, on every road: a record written at o, what it holds counted into
// c. numero: the question's number in the syllabus.
char* Paso(const Forma& f, Escritores& e, char* o, const char* registro, qsizetype numero, Cuenta& c) {
  Temario::Campo campos[4];
  o = f.gift  ? e.gift.Registro(o, registro, numero, campos)
      : f.xml ? e.xml.Registro(o, registro, numero, campos)
              : Temario::RegistroACsv(o, registro, f.separador, campos);
  if ((f.gift || f.xml) && (campos[2].largo == 0 || campos[3].largo == 0) && c.falsaVacia++ == 0)
    c.primeraVacia = numero;
  if (Temario::Revisor::ConProblemasAlguno(campos))
    c.problemas.push_back({c.registros,
                           {campos[0], campos[1], campos[2], campos[3]},
                           campos[0].controles == LongCampo && campos[0].byte == 0 && SoloNul(registro)});
  ++c.registros;
  return o;
}

// Whether the whole record at pos lies in a hole of the file, the file's offset left as it was.
bool EnHueco(int fd, off_t pos) {
  const off_t antes = ::lseek(fd, 0, SEEK_CUR);
  bool hueco = false;
  if (::lseek(fd, pos, SEEK_HOLE) == pos) {
    const off_t datos = ::lseek(fd, pos, SEEK_DATA);
    hueco = datos < 0 ? errno == ENXIO : datos >= pos + LongRegistro;
  }
  if (antes >= 0) ::lseek(fd, antes, SEEK_SET);
  return hueco;
}

// What the whole walk has told, in order.
struct Total {
  Temario::Revisor revisor;
  qsizetype falsaVacia = 0, primeraVacia = 0;
  qsizetype hueco = 0;  // the question met in a hole of the file (a hole punched meanwhile)
  // A stretch given out after the ones before; false when it met a hole.
  bool Anotar(const Cuenta& c, int fd) {
    qsizetype contados = 0;
    for (const Cuenta::Problema& p : c.problemas) {
      revisor.Contar(p.k - contados);
      if (p.nul && EnHueco(fd, static_cast<off_t>(revisor.Preguntas()) * LongRegistro)) {
        hueco = revisor.Preguntas() + 1;
        return false;
      }
      revisor.Registro(p.campos.data());
      contados = p.k + 1;
    }
    revisor.Contar(c.registros - contados);
    if (c.falsaVacia > 0 && falsaVacia == 0) primeraVacia = c.primeraVacia;
    falsaVacia += c.falsaVacia;
    return true;
  }
};

// What one unit of the threads gave.
struct Unidad {
  long numero = -1;               // which unit, counted from 0; -1: the slot is free
  std::unique_ptr<char[]> texto;  // what it writes: largo bytes, room for capacidad
  qsizetype largo = 0, capacidad = 0;
  int error = 0;  // errno of a failed read
  Cuenta cuenta;  // its records: fewer than kUnidad when the file ended
};

// The first n whole records of the unit u read into datos; 0 records at the end of the file.
qsizetype LeerPieza(int fd, long u, qsizetype pieza, char* datos, int& error) {
  const off_t desde = (static_cast<off_t>(u) * kUnidad + pieza * kPieza) * LongRegistro;
  qsizetype leidos = 0;
  while (leidos < kPieza * LongRegistro) {
    const ssize_t n = ::pread(fd, datos + leidos, static_cast<size_t>(kPieza * LongRegistro - leidos), desde + leidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    leidos += n;
  }
  return leidos / LongRegistro;
}

// The unit u written into r by a thread with its own writer.
void HacerUnidad(const Forma& f, Escritores& e, int fd, long u, char* datos, Unidad& r) {
  r.largo = 0;
  r.error = 0;
  r.cuenta.Vaciar();
  for (qsizetype pieza = 0; pieza < kPiezas; ++pieza) {
    const qsizetype enteros = LeerPieza(fd, u, pieza, datos, r.error);
    char* o = r.texto.get() + r.largo;
    for (qsizetype k = 0; k < enteros; ++k) {
      if (r.capacidad - (o - r.texto.get()) < f.maximo) {  // room for one more: grown by half
        const qsizetype largo = o - r.texto.get();
        const qsizetype capacidad = std::max(largo + f.maximo, r.capacidad + r.capacidad / 2 + (1 << 16));
        std::unique_ptr<char[]> mayor(new char[static_cast<size_t>(capacidad)]);
        if (largo > 0) std::memcpy(mayor.get(), r.texto.get(), static_cast<size_t>(largo));
        r.texto = std::move(mayor);
        r.capacidad = capacidad;
        o = r.texto.get() + largo;
      }
      const qsizetype numero = static_cast<qsizetype>(u) * kUnidad + r.cuenta.registros + 1;
      o = Paso(f, e, o, datos + k * LongRegistro, numero, r.cuenta);
    }
    r.largo = o - r.texto.get();
    if (enteros < kPieza || r.error != 0) break;  // the file ends here (or shrank)
  }
}

// The walk of a long syllabus: the units the file's size at the start holds, by threads, given
// out in order. The file's offset is left where the walk goes on (what comes after them: a
// short part, a tail, what was added meanwhile, read as a shorter file is); errorLectura set on
// a failed read.
void EnParalelo(const Forma& f, int entrada, Archivos::Salida& salida, const std::function<void()>& dar, bool& escrito,
                Total& total, int& errorLectura) {
  struct stat st {};
  const long unidades =
      ::fstat(entrada, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long>(st.st_size / (kUnidad * LongRegistro)) : 0;
  const int hilos = static_cast<int>(std::min<long>(unidades, 3));
  if (hilos < 2) return;
  off_t seguir = 0;
  std::mutex m;
  std::condition_variable cambio;
  std::vector<Unidad> ranuras(static_cast<size_t>(2 * hilos));
  long dadas = 0;  // units given out, in order
  bool parar = false;
  const auto trabajar = [&](int h) {
    Escritores propio(f);
    const std::unique_ptr<char[]> datos(new char[static_cast<size_t>(kPieza * LongRegistro)]);
    for (long u = h; u < unidades; u += hilos) {
      Unidad* r = nullptr;
      {
        std::unique_lock<std::mutex> l(m);
        cambio.wait(l, [&] { return parar || u - dadas < static_cast<long>(ranuras.size()); });
        if (parar) return;
        r = &ranuras[static_cast<size_t>(u % static_cast<long>(ranuras.size()))];
      }
      HacerUnidad(f, propio, entrada, u, datos.get(), *r);
      {
        std::lock_guard<std::mutex> l(m);
        r->numero = u;
      }
      cambio.notify_all();
    }
  };
  std::vector<std::thread> trabajadores;
  bool empezados = true;
  try {
    for (int h = 0; h < hilos; ++h) trabajadores.emplace_back(trabajar, h);
  } catch (const std::system_error&) {  // no thread to be had: all read in order, as a pipe is
    empezados = false;
    std::lock_guard<std::mutex> l(m);
    parar = true;
  }
  if (empezados && escrito) dar();  // the category
  for (long u = 0; empezados && u < unidades; ++u) {
    Unidad* r = &ranuras[static_cast<size_t>(u % static_cast<long>(ranuras.size()))];
    {
      std::unique_lock<std::mutex> l(m);
      cambio.wait(l, [&] { return r->numero == u; });
    }
    const bool sinHueco = total.Anotar(r->cuenta, entrada);
    if (sinHueco && escrito) escrito = salida.Escribir(QByteArray::fromRawData(r->texto.get(), r->largo));
    seguir = (static_cast<off_t>(u) * kUnidad + r->cuenta.registros) * LongRegistro;
    const bool fin = !sinHueco || r->error != 0 || r->cuenta.registros < kUnidad || !escrito;
    errorLectura = r->error;
    {
      std::lock_guard<std::mutex> l(m);
      r->numero = -1;
      dadas = u + 1;
      parar = fin;
    }
    cambio.notify_all();
    if (fin) break;
  }
  {
    std::lock_guard<std::mutex> l(m);
    parar = true;
  }
  cambio.notify_all();
  for (std::thread& t : trabajadores) t.join();
  if (errorLectura == 0 && total.hueco == 0 && ::lseek(entrada, seguir, SEEK_SET) < 0) errorLectura = errno;
}

// The syllabus to export, open; a status when it cannot be, or holds holes (what comprobar
// counts in a moment, exportar would read for minutes: a hole is no syllabus the program
// wrote, and nothing is written from it).
int AbrirTemario(const QString& nombre, int& entrada) {
  QString error;
  entrada = Archivos::AbrirLectura(Archivos::Encontrar(nombre), Archivos::Admite::SoloNormales, &error);
  if (entrada < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(nombre, error));
    return ArchivoInaccesible;
  }
  qsizetype primero = 0;
  if (const qsizetype huecos = LectorRegistros::EnHuecos(entrada, &primero)) {
    Error(QStringLiteral("%1: %2 (la primera, la %3) están en huecos del archivo: solo bytes NUL, que ZORVAL no "
                         "escribe; no se ha exportado nada. Véalo con «zorval-temario comprobar».")
              .arg(nombre, Preguntas(huecos))
              .arg(primero));
    if (entrada != 0) ::close(entrada);
    return Fallos;
  }
  return Bien;
}

Forma FormaPedida(const Ordenes::Argumentos& a, int entrada) {
  Forma f;
  f.gift = a.Valor(QStringLiteral("formato")) == QStringLiteral("gift");
  f.xml = a.Valor(QStringLiteral("formato")) == QStringLiteral("xml");
  f.separador = a.Valor(QStringLiteral("separador")) == QStringLiteral(";") ? ';' : ',';
  // For a question bank: the syllabus in a category of its name, each question titled with it,
  // numbered with as many digits as the last one needs so that the bank lists them in order.
  if (f.gift || f.xml) {
    f.nombre = QFileInfo(Archivos::Encontrar(a.archivos[0])).fileName();
    if (f.nombre.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive)) f.nombre.chop(4);
    struct stat st {};
    if (::fstat(entrada, &st) == 0)
      f.cifras = static_cast<int>(QString::number(std::max<qint64>(st.st_size / LongRegistro, 1)).size());
  }
  f.maximo = f.gift  ? Gift::Escritor(f.nombre, f.cifras).Maximo()
             : f.xml ? Xml::Escritor(f.nombre, f.cifras).Maximo()
                     : Temario::kMaxFilaCsv;
  return f;
}

// What is told once all is written: the output in its place, what is worth knowing.
int Terminar(const Ordenes::Argumentos& a, Archivos::Salida& salida, Total& total, qsizetype cola) {
  const Temario::Revision rev = total.revisor.Terminar(cola);
  QString error;
  if (const int e = salida.Terminar(a.Tiene(QStringLiteral("reemplazar")), &error)) {
    Error(error);
    return e;
  }
  if (rev.numProblemas > 0)
    Aviso(QStringLiteral("%1 tiene cosas que ZORVAL no escribe; el CSV puede no dar el mismo temario. "
                         "Véalas con «zorval-temario comprobar».")
              .arg(a.archivos[0]));
  if (total.falsaVacia > 0)
    Aviso(QStringLiteral("%1: %2 una respuesta falsa vacía (la primera, la pregunta %3): se escribe vacía («~»), y "
                         "en Moodle la pregunta puede quedar con menos respuestas.")
              .arg(a.archivos[0], total.falsaVacia == 1 ? QStringLiteral("1 pregunta tiene")
                                                        : QStringLiteral("%1 preguntas tienen").arg(total.falsaVacia))
              .arg(total.primeraVacia));
  if (!salida.EsEstandar())
    Decir(stdout,
          QStringLiteral("%1 %2 a %3.")
              .arg(Preguntas(rev.preguntas),
                   rev.preguntas == 1 ? QStringLiteral("exportada") : QStringLiteral("exportadas"), salida.Nombre()));
  return Bien;
}

}  // namespace

int Ordenes::Exportar(const Argumentos& a) {
  if (a.archivos.isEmpty() || a.archivos.size() > 2)
    return UsoMal(QStringLiteral("exportar necesita TEMARIO.pre y, si se quiere, SALIDA.csv."));
  if (a.Valor(QStringLiteral("formato")) == QStringLiteral("aiken"))
    return UsoMal(QStringLiteral("exportar escribe CSV, GIFT o Moodle XML, no Aiken."));
  int entrada = -1;
  if (const int e = AbrirTemario(a.archivos[0], entrada)) return e;
  Archivos::Salida salida;
  QString error;
  if (const int e = salida.Abrir(a.archivos.size() == 2 ? a.archivos[1] : QStringLiteral("-"),
                                 a.Tiene(QStringLiteral("reemplazar")), &error)) {
    Error(error);
    return e;
  }
  const Forma forma = FormaPedida(a, entrada);
  Escritores escritor(forma);
  // The text written through a pointer and given out once it passes kLote: room for that and
  // one question more.
  constexpr qsizetype kLote = 1 << 16;
  const QByteArray categoria = forma.gift  ? Gift::Categoria(forma.nombre)
                               : forma.xml ? Xml::Cabecera(forma.nombre)
                                           : QByteArray();
  const std::unique_ptr<char[]> texto(new char[static_cast<size_t>(std::max(kLote, categoria.size()) + forma.maximo)]);
  char* const inicio = texto.get();
  char* o = inicio;
  std::memcpy(o, categoria.constData(), static_cast<size_t>(categoria.size()));
  o += categoria.size();
  bool escrito = true;
  const std::function<void()> dar = [&] {
    if (escrito) escrito = salida.Escribir(QByteArray::fromRawData(inicio, o - inicio));
    o = inicio;
  };
  Total total;
  int errorLectura = 0;
  EnParalelo(forma, entrada, salida, dar, escrito, total, errorLectura);
  // The rest in order, a piece of the file at a time.
  LectorRegistros lector(entrada, false);
  LectorRegistros::Trozo t;
  Cuenta cuenta;
  while (escrito && errorLectura == 0 && total.hueco == 0 && lector.Siguiente(t)) {
    cuenta.Vaciar();
    t.ParaCada([&](QByteArrayView reg) {
      if (total.hueco > 0) return;
      const qsizetype numero = total.revisor.Preguntas() + cuenta.registros + 1;
      char* const antes = o;
      o = Paso(forma, escritor, o, reg.data(), numero, cuenta);
      // A hole met is not written out: the order stops at it.
      if (!cuenta.problemas.empty() && cuenta.problemas.back().nul &&
          cuenta.problemas.back().k == cuenta.registros - 1 &&
          EnHueco(entrada, static_cast<off_t>(numero - 1) * LongRegistro)) {
        total.hueco = numero;
        o = antes;
        return;
      }
      if (o - inicio >= kLote) dar();
    });
    if (total.hueco == 0) total.Anotar(cuenta, entrada);
  }
  if (total.hueco > 0) {
    if (entrada != 0) ::close(entrada);
    Error(QStringLiteral("%1: la pregunta %2 está en un hueco del archivo, abierto mientras se exportaba: solo "
                         "bytes NUL, que ZORVAL no escribe; %3. Véalo con «zorval-temario comprobar».")
              .arg(a.archivos[0])
              .arg(total.hueco)
              .arg(salida.EsEstandar() ? QStringLiteral("la exportación se ha parado ahí")
                                       : QStringLiteral("no se ha exportado nada")));
    return Fallos;
  }
  if (entrada != 0) ::close(entrada);
  if (errorLectura == 0) errorLectura = lector.Errno();
  if (errorLectura != 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(a.archivos[0], Descripcion(errorLectura)));
    return ArchivoInaccesible;
  }
  if (forma.xml) {
    const QByteArray pie = Xml::Pie();
    std::memcpy(o, pie.constData(), static_cast<size_t>(pie.size()));
    o += pie.size();
  }
  dar();
  return Terminar(a, salida, total, lector.Cola());
}
