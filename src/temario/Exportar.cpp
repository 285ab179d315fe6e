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

// What one unit gave.
struct Unidad {
  long numero = -1;               // which unit, counted from 0; -1: the slot is free
  std::unique_ptr<char[]> texto;  // what it writes: largo bytes, room for capacidad
  qsizetype largo = 0, capacidad = 0;
  qsizetype registros = 0;  // whole records read: fewer than kUnidad when the file ended
  int error = 0;            // errno of a failed read
  // The records with something to tell (their place in the unit), rare: told in order.
  std::vector<std::pair<qsizetype, std::array<Temario::Campo, 4>>> problemas;
  qsizetype falsaVacia = 0, primeraVacia = 0;
};

}  // namespace

int Ordenes::Exportar(const Argumentos& a) {
  if (a.archivos.isEmpty() || a.archivos.size() > 2)
    return UsoMal(QStringLiteral("exportar necesita TEMARIO.pre y, si se quiere, SALIDA.csv."));
  if (a.Valor(QStringLiteral("formato")) == QStringLiteral("aiken"))
    return UsoMal(QStringLiteral("exportar escribe CSV, GIFT o Moodle XML, no Aiken."));
  const bool gift = a.Valor(QStringLiteral("formato")) == QStringLiteral("gift");
  const bool xml = a.Valor(QStringLiteral("formato")) == QStringLiteral("xml");
  const char sep = a.Valor(QStringLiteral("separador")) == QStringLiteral(";") ? ';' : ',';
  const bool reemplazar = a.Tiene(QStringLiteral("reemplazar"));
  QString error;
  const int entrada =
      Archivos::AbrirLectura(Archivos::Encontrar(a.archivos[0]), Archivos::Admite::SoloNormales, &error);
  if (entrada < 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(a.archivos[0], error));
    return ArchivoInaccesible;
  }
  // What comprobar counts in a moment, exportar would read for minutes: a hole is no syllabus
  // the program wrote, and nothing is written from it.
  qsizetype primero = 0;
  if (const qsizetype huecos = LectorRegistros::EnHuecos(entrada, &primero)) {
    Error(QStringLiteral("%1: %2 (la primera, la %3) están en huecos del archivo: solo bytes NUL, que ZORVAL no "
                         "escribe; no se ha exportado nada. Véalo con «zorval-temario comprobar».")
              .arg(a.archivos[0], Preguntas(huecos))
              .arg(primero));
    if (entrada != 0) ::close(entrada);
    return Fallos;
  }
  Archivos::Salida salida;
  if (const int e = salida.Abrir(a.archivos.size() == 2 ? a.archivos[1] : QStringLiteral("-"), reemplazar, &error)) {
    Error(error);
    return e;
  }
  Temario::Revisor revisor;
  // For a question bank: the syllabus in a category of its name, each question titled with it,
  // numbered with as many digits as the last one needs so that the bank lists them in order.
  QString nombre;
  int cifras = 1;
  qsizetype falsaVacia = 0, primeraVacia = 0;
  if (gift || xml) {
    nombre = QFileInfo(Archivos::Encontrar(a.archivos[0])).fileName();
    if (nombre.endsWith(QStringLiteral(".pre"), Qt::CaseInsensitive)) nombre.chop(4);
    struct stat st {};
    if (::fstat(entrada, &st) == 0)
      cifras = static_cast<int>(QString::number(std::max<qint64>(st.st_size / LongRegistro, 1)).size());
  }
  Gift::Escritor escritor(nombre, cifras);
  Xml::Escritor escritorXml(nombre, cifras);
  const qsizetype maximo = gift ? escritor.Maximo() : xml ? escritorXml.Maximo() : Temario::kMaxFilaCsv;
  // The text written through a pointer and given out once it passes kLote: room for that and
  // one question more.
  constexpr qsizetype kLote = 1 << 16;
  const QByteArray categoria = gift ? Gift::Categoria(nombre) : xml ? Xml::Cabecera(nombre) : QByteArray();
  const std::unique_ptr<char[]> texto(new char[static_cast<size_t>(std::max(kLote, categoria.size()) + maximo)]);
  char* const inicio = texto.get();
  char* o = inicio;
  std::memcpy(o, categoria.constData(), static_cast<size_t>(categoria.size()));
  o += categoria.size();
  bool escrito = true;
  const auto dar = [&] {
    if (escrito) escrito = salida.Escribir(QByteArray::fromRawData(inicio, o - inicio));
    o = inicio;
  };
  // A record as this export writes it, with the writer given (each thread has its own).
  const auto uno = [gift, xml, sep](Gift::Escritor& e, Xml::Escritor& x, char* o, const char* reg, qsizetype numero,
                                    Temario::Campo campos[4]) {
    return gift  ? e.Registro(o, reg, numero, campos)
           : xml ? x.Registro(o, reg, numero, campos)
                 : Temario::RegistroACsv(o, reg, sep, campos);
  };
  const auto falsaSinTexto = [gift, xml](const Temario::Campo campos[4]) {
    return (gift || xml) && (campos[2].largo == 0 || campos[3].largo == 0);
  };
  int errorLectura = 0;
  {
    // The units that the file's size at the start holds; what comes after them (a short
    // part, a tail, what was added meanwhile) is read below, as a shorter file is.
    struct stat st {};
    const long unidades = ::fstat(entrada, &st) == 0 && S_ISREG(st.st_mode)
                              ? static_cast<long>(st.st_size / (kUnidad * LongRegistro))
                              : 0;
    const int hilos = static_cast<int>(std::min<long>(unidades, 3));
    off_t seguir = 0;  // where the reading below goes on
    if (hilos >= 2) {
      std::mutex m;
      std::condition_variable cambio;
      std::vector<Unidad> ranuras(static_cast<size_t>(2 * hilos));
      long dadas = 0;  // units given out, in order
      bool parar = false;
      const auto trabajar = [&](int h) {
        Gift::Escritor propio(nombre, cifras);
        Xml::Escritor propioXml(nombre, cifras);
        const std::unique_ptr<char[]> datos(new char[static_cast<size_t>(kPieza * LongRegistro)]);
        for (long u = h; u < unidades; u += hilos) {
          Unidad* r = nullptr;
          {
            std::unique_lock<std::mutex> l(m);
            cambio.wait(l, [&] { return parar || u - dadas < static_cast<long>(ranuras.size()); });
            if (parar) return;
            r = &ranuras[static_cast<size_t>(u % static_cast<long>(ranuras.size()))];
          }
          r->largo = r->registros = r->falsaVacia = r->primeraVacia = 0;
          r->error = 0;
          r->problemas.clear();
          for (qsizetype pieza = 0; pieza < kPiezas; ++pieza) {
            const off_t desde = (static_cast<off_t>(u) * kUnidad + pieza * kPieza) * LongRegistro;
            qsizetype leidos = 0;
            while (leidos < kPieza * LongRegistro) {
              const ssize_t n = ::pread(entrada, datos.get() + leidos,
                                        static_cast<size_t>(kPieza * LongRegistro - leidos), desde + leidos);
              if (n < 0 && errno == EINTR) continue;
              if (n < 0) r->error = errno;
              if (n <= 0) break;
              leidos += n;
            }
            const qsizetype enteros = leidos / LongRegistro;
            char* o = r->texto.get() + r->largo;
            for (qsizetype k = 0; k < enteros; ++k) {
              if (r->capacidad - (o - r->texto.get()) < maximo) {  // room for one more: grown by half
                const qsizetype largo = o - r->texto.get();
                const qsizetype capacidad = std::max(largo + maximo, r->capacidad + r->capacidad / 2 + (1 << 16));
                std::unique_ptr<char[]> mayor(new char[static_cast<size_t>(capacidad)]);
                if (largo > 0) std::memcpy(mayor.get(), r->texto.get(), static_cast<size_t>(largo));
                r->texto = std::move(mayor);
                r->capacidad = capacidad;
                o = r->texto.get() + largo;
              }
              Temario::Campo campos[4];
              const qsizetype enUnidad = pieza * kPieza + k;
              const qsizetype numero = static_cast<qsizetype>(u) * kUnidad + enUnidad + 1;
              o = uno(propio, propioXml, o, datos.get() + k * LongRegistro, numero, campos);
              if (falsaSinTexto(campos) && r->falsaVacia++ == 0) r->primeraVacia = numero;
              if (Temario::Revisor::ConProblemasAlguno(campos))
                r->problemas.emplace_back(enUnidad,
                                          std::array<Temario::Campo, 4>{campos[0], campos[1], campos[2], campos[3]});
            }
            r->largo = o - r->texto.get();
            r->registros += enteros;
            if (enteros < kPieza || r->error != 0) break;  // the file ends here (or shrank)
          }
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
      } catch (const std::system_error&) {  // no thread to be had: all read below, as a pipe is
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
        qsizetype contados = 0;
        for (const auto& [k, campos] : r->problemas) {
          revisor.Contar(k - contados);
          revisor.Registro(campos.data());
          contados = k + 1;
        }
        revisor.Contar(r->registros - contados);
        if (r->falsaVacia > 0 && falsaVacia == 0) primeraVacia = r->primeraVacia;
        falsaVacia += r->falsaVacia;
        if (escrito) escrito = salida.Escribir(QByteArray::fromRawData(r->texto.get(), r->largo));
        seguir = (static_cast<off_t>(u) * kUnidad + r->registros) * LongRegistro;
        const bool fin = r->error != 0 || r->registros < kUnidad || !escrito;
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
      if (errorLectura == 0 && ::lseek(entrada, seguir, SEEK_SET) < 0) errorLectura = errno;
    }
  }
  LectorRegistros lector(entrada, false);
  LectorRegistros::Trozo t;
  while (escrito && errorLectura == 0 && lector.Siguiente(t)) {
    t.ParaCada([&](QByteArrayView reg) {
      Temario::Campo campos[4];
      const qsizetype numero = revisor.Preguntas() + 1;
      o = uno(escritor, escritorXml, o, reg.data(), numero, campos);
      if (falsaSinTexto(campos) && falsaVacia++ == 0) primeraVacia = numero;
      revisor.Registro(campos);
      if (o - inicio >= kLote) dar();
    });
  }
  if (entrada != 0) ::close(entrada);
  if (errorLectura == 0) errorLectura = lector.Errno();
  if (errorLectura != 0) {
    Error(QStringLiteral("no se ha podido leer %1: %2.").arg(a.archivos[0], Descripcion(errorLectura)));
    return ArchivoInaccesible;
  }
  if (xml) {
    const QByteArray pie = Xml::Pie();
    std::memcpy(o, pie.constData(), static_cast<size_t>(pie.size()));
    o += pie.size();
  }
  dar();
  const Temario::Revision rev = revisor.Terminar(lector.Cola());
  if (const int e = salida.Terminar(reemplazar, &error)) {
    Error(error);
    return e;
  }
  if (rev.numProblemas > 0)
    Aviso(QStringLiteral("%1 tiene cosas que ZORVAL no escribe; el CSV puede no dar el mismo temario. "
                         "Véalas con «zorval-temario comprobar».")
              .arg(a.archivos[0]));
  if (falsaVacia > 0)
    Aviso(QStringLiteral("%1: %2 una respuesta falsa vacía (la primera, la pregunta %3): se escribe vacía («~»), y "
                         "en Moodle la pregunta puede quedar con menos respuestas.")
              .arg(a.archivos[0], falsaVacia == 1 ? QStringLiteral("1 pregunta tiene")
                                                  : QStringLiteral("%1 preguntas tienen").arg(falsaVacia))
              .arg(primeraVacia));
  if (!salida.EsEstandar())
    Decir(stdout,
          QStringLiteral("%1 %2 a %3.")
              .arg(Preguntas(rev.preguntas),
                   rev.preguntas == 1 ? QStringLiteral("exportada") : QStringLiteral("exportadas"), salida.Nombre()));
  return Bien;
}
