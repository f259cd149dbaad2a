#include "sql/pg_connect.h"

#include <fmt/format.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string_view>

#include "core/deadline.h"
#include "core/detailed_error.h"
#include "nrw/core.h"
#include "nrwhost/database.h"
#include "nrwhost/files.h"

namespace nrw {
namespace {

// libpq waits without end for a server that does not answer; a desk gives up after this long
// unless the text sets connect_timeout.
constexpr int kDefaultTimeoutSeconds = 30;
// A network that died under a live connection is noticed in about two minutes (the system's own
// default is over two hours), unless the text sets its own keepalives.
constexpr const char* kKeepalivesIdle = "60";
constexpr const char* kKeepalivesInterval = "10";
constexpr const char* kKeepalivesCount = "6";

struct OptionsFree {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using OptionsPtr = std::unique_ptr<PQconninfoOption, OptionsFree>;

std::string OptionValue(const PQconninfoOption* options, std::string_view keyword) {
  for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
    if (keyword == option->keyword) return option->val ? option->val : "";
  }
  return "";
}

bool LooksLikeItHasPassword(const std::string& text) {
  if (text.find("password") != std::string::npos) return true;
  // postgresql://user:secret@host
  const size_t scheme = text.find("://");
  if (scheme == std::string::npos) return false;
  const size_t at = text.find('@', scheme);
  const size_t slash = text.find('/', scheme + 3);
  return at != std::string::npos && (slash == std::string::npos || at < slash) &&
         text.find(':', scheme + 3) < at;
}

// libpq's reading of the text; null (with libpq's complaint in error) when it is no conninfo.
OptionsPtr ParseConninfo(const std::string& conninfo, std::string* error) {
  char* raw_error = nullptr;
  OptionsPtr options(PQconninfoParse(conninfo.c_str(), &raw_error));
  const std::unique_ptr<char, decltype(&PQfreemem)> owned_error(raw_error, &PQfreemem);
  if (error != nullptr && owned_error) {
    *error = owned_error.get();
    while (!error->empty() && error->back() == '\n') error->pop_back();
  }
  return options;
}

// Checks the text before any connection is tried; answers the connection timeout in seconds. What
// the user typed wrong is a usage error.
int CheckConninfo(const std::string& conninfo) {
  std::string reason;
  const OptionsPtr options = ParseConninfo(conninfo, &reason);
  if (!options) {
    // libpq's words may quote the text; they are left out when the text may hold a password.
    throw UsageError(
        "Endereço de banco PostgreSQL inválido: confira as opções e a forma (postgresql://"
        "usuario@servidor:porta/banco, ou host=... dbname=... user=...).",
        LooksLikeItHasPassword(conninfo) ? std::string() : reason);
  }
  if (!OptionValue(options.get(), "password").empty()) {
    throw UsageError(
        "A senha do banco PostgreSQL não pode fazer parte do endereço (ela ficaria à vista na "
        "linha de comando): informe-a em PGPASSWORD ou em ~/.pgpass.");
  }
  const std::string timeout = OptionValue(options.get(), "connect_timeout");
  int seconds = 0;
  try {
    seconds = timeout.empty() ? 0 : std::stoi(timeout);
  } catch (const std::exception&) {
    seconds = 0;
  }
  return seconds > 0 ? std::max(seconds, 2) : kDefaultTimeoutSeconds;
}

// Where the server was looked for, as the messages say it: "em servidor:5432", "no soquete local
// /run/postgresql (porta 5432)".
std::string Where(PGconn* conn) {
  const std::string host = PQhost(conn) ? PQhost(conn) : "";
  const std::string port = PQport(conn) ? PQport(conn) : "";
  if (host.empty() || host[0] == '/') {
    return fmt::format("no soquete local {} (porta {})", host.empty() ? "padrão" : host, port);
  }
  return fmt::format("em {}:{}", host, port);
}

// "connection to server ... failed: FATAL:  3D000: database "x" does not exist": the SQLSTATE
// that the verbose error form carries, whatever the server's language.
std::string ServerState(const std::string& message) {
  static const std::regex state(R"(:  ([0-9A-Z]{5}): )");
  std::smatch match;
  return std::regex_search(message, match, state) ? match[1].str() : "";
}

[[noreturn]] void RaiseConnectFailure(PGconn* conn, bool timed_out) {
  // libpq's (and the server's) own words, in whatever language they come: the detail.
  std::string detail = PQerrorMessage(conn);
  while (!detail.empty() && detail.back() == '\n') detail.pop_back();
  const auto fail = [&detail](const std::string& message) { throw DetailedError(message, detail); };
  const std::string where = Where(conn);
  const std::string database = PQdb(conn) ? PQdb(conn) : "";
  const std::string user = PQuser(conn) ? PQuser(conn) : "";
  if (timed_out && Deadline::Passed()) Deadline::Raise(detail);
  if (timed_out || detail.find("timeout expired") != std::string::npos) {
    fail(fmt::format("O servidor PostgreSQL {} não respondeu a tempo (connect_timeout).", where));
  }
  const std::string state = ServerState(detail);
  if (state == "3D000") {
    fail(fmt::format("O banco de dados '{}' não existe no servidor PostgreSQL {}.", database,
                     where));
  }
  if (state == "28P01" || detail.find("no password supplied") != std::string::npos) {
    fail(fmt::format(
        "O servidor PostgreSQL {} recusou a senha do usuário '{}' (ou ela não foi dada): "
        "informe-a em PGPASSWORD ou em ~/.pgpass.",
        where, user));
  }
  if (state == "28000") {
    fail(fmt::format(
        "O servidor PostgreSQL {} recusou o acesso do usuário '{}' ao banco '{}': o usuário não "
        "existe ou não tem permissão de entrar nesse banco (pg_hba.conf).",
        where, user, database));
  }
  if (state == "42501") {
    fail(
        fmt::format("O usuário '{}' não tem permissão de conectar ao banco '{}' no servidor "
                    "PostgreSQL {}.",
                    user, database, where));
  }
  if (state == "57P03") {
    fail(fmt::format(
        "O servidor PostgreSQL {} está iniciando ou encerrando; tente de novo em instantes.",
        where));
  }
  if (state == "53300") {
    fail(
        fmt::format("O servidor PostgreSQL {} não aceita mais conexões (limite atingido).", where));
  }
  if (detail.find("Connection refused") != std::string::npos ||
      detail.find("Conexão recusada") != std::string::npos ||
      detail.find("No such file or directory") != std::string::npos) {
    fail(fmt::format(
        "Não foi possível conectar ao servidor PostgreSQL {}: a conexão foi recusada. Verifique "
        "se o servidor está no ar e aceita conexões nesse endereço.",
        where));
  }
  if (detail.find("could not translate host name") != std::string::npos) {
    fail(fmt::format("O servidor PostgreSQL '{}' não foi encontrado.",
                     PQhost(conn) ? PQhost(conn) : ""));
  }
  if (detail.find("SSL") != std::string::npos) {
    fail(fmt::format("A conexão segura (SSL) com o servidor PostgreSQL {} falhou.", where));
  }
  throw DetailedError(
      fmt::format("Não foi possível conectar ao banco PostgreSQL '{}' {}.", database, where),
      detail);
}

// Drives the asynchronous connection so that errors come in their verbose form (with the
// SQLSTATE) and a silent server is given up on, at the connection's timeout or the run's time
// limit, whichever comes first.
bool AwaitConnection(PGconn* conn, int timeout_seconds) {
  using Clock = std::chrono::steady_clock;
  PostgresPollingStatusType status = PGRES_POLLING_WRITING;
  while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
    pollfd descriptor{PQsocket(conn),
                      static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
    if (const std::optional<Clock::time_point> end = Deadline::End()) {
      deadline = std::min(deadline, *end);
    }
    int ready = 0;
    do {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      ready = ::poll(&descriptor, 1, static_cast<int>(left));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return false;
    status = PQconnectPoll(conn);
  }
  return true;
}

}  // namespace

PgConnPtr ConnectPostgreSQL(const std::string& conninfo) {
  const int timeout_seconds = CheckConninfo(conninfo);
  // Later settings win: the keepalives are defaults the text may change; the encoding is forced to
  // UTF-8 after the text's own settings.
  const char* const keywords[] = {"keepalives_idle",
                                  "keepalives_interval",
                                  "keepalives_count",
                                  "dbname",
                                  "fallback_application_name",
                                  "client_encoding",
                                  nullptr};
  const char* const values[] = {
      kKeepalivesIdle, kKeepalivesInterval, kKeepalivesCount, conninfo.c_str(), "nrw", "UTF8",
      nullptr};
  PgConnPtr conn(PQconnectStartParams(keywords, values, 1));
  if (!conn) throw Exception("Memória insuficiente para conectar ao PostgreSQL.");
  PQsetErrorVerbosity(conn.get(), PQERRORS_VERBOSE);
  bool timed_out = false;
  if (PQstatus(conn.get()) != CONNECTION_BAD) {
    timed_out = !AwaitConnection(conn.get(), timeout_seconds);
  }
  if (timed_out || PQstatus(conn.get()) != CONNECTION_OK) {
    RaiseConnectFailure(conn.get(), timed_out);
  }
  PQsetErrorVerbosity(conn.get(), PQERRORS_DEFAULT);
  return conn;
}

bool IsPostgreSQLTarget(const std::string& target) {
  const std::string_view text(target);
  if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) return true;
  // A conninfo is what libpq reads as one, with at least one setting: "backup=2024.db" (no such
  // keyword) or "./a=b.db" is a file.
  if (target.find('=') == std::string::npos) return false;
  const OptionsPtr options = ParseConninfo(target, nullptr);
  if (!options) return false;
  for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
    if (option->val != nullptr) return true;
  }
  return false;
}

}  // namespace nrw
