#include "sql/pg_connect.h"

#include <fmt/format.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <memory>
#include <regex>
#include <string_view>

#include "nrw/core.h"
#include "nrwhost/database.h"

namespace nrw {
namespace {

// libpq waits without end for a server that does not answer; a desk gives up after this long
// unless the text sets connect_timeout.
constexpr int kDefaultTimeoutSeconds = 30;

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

// Checks the text before any connection is tried; answers the connection timeout in seconds.
int CheckConninfo(const std::string& conninfo) {
  char* raw_error = nullptr;
  const OptionsPtr options(PQconninfoParse(conninfo.c_str(), &raw_error));
  const std::unique_ptr<char, decltype(&PQfreemem)> error(raw_error, &PQfreemem);
  if (!options) {
    // libpq's message may quote the text; it is left out when the text may hold a password.
    if (error && !LooksLikeItHasPassword(conninfo)) {
      std::string reason = error.get();
      while (!reason.empty() && reason.back() == '\n') reason.pop_back();
      throw Exception("Endereço de banco PostgreSQL inválido: " + reason);
    }
    throw Exception("Endereço de banco PostgreSQL inválido.");
  }
  if (!OptionValue(options.get(), "password").empty()) {
    throw Exception(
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

std::string Where(PGconn* conn) {
  const std::string host = PQhost(conn) ? PQhost(conn) : "";
  const std::string port = PQport(conn) ? PQport(conn) : "";
  if (host.empty() || host[0] == '/') {
    return fmt::format("no soquete local {} (porta {})", host.empty() ? "padrão" : host, port);
  }
  return fmt::format("{}:{}", host, port);
}

// "connection to server ... failed: FATAL:  3D000: database "x" does not exist": the SQLSTATE
// that the verbose error form carries, whatever the server's language.
std::string ServerState(const std::string& message) {
  static const std::regex state(R"(:  ([0-9A-Z]{5}): )");
  std::smatch match;
  return std::regex_search(message, match, state) ? match[1].str() : "";
}

// The failure as libpq reports it, without its "connection to server ... failed:" preamble.
std::string Reason(const std::string& message) {
  std::string line = message.substr(0, message.find('\n'));
  if (const size_t failed = line.find("failed: "); failed != std::string::npos) {
    line.erase(0, failed + 8);
  }
  return line;
}

[[noreturn]] void RaiseConnectFailure(PGconn* conn, bool timed_out) {
  const std::string message = PQerrorMessage(conn);
  const std::string where = Where(conn);
  const std::string database = PQdb(conn) ? PQdb(conn) : "";
  const std::string user = PQuser(conn) ? PQuser(conn) : "";
  if (timed_out || message.find("timeout expired") != std::string::npos) {
    throw Exception(
        fmt::format("O servidor PostgreSQL em {} não respondeu a tempo (connect_timeout).", where));
  }
  const std::string state = ServerState(message);
  if (state == "3D000") {
    throw Exception(fmt::format("O banco de dados '{}' não existe no servidor PostgreSQL em {}.",
                                database, where));
  }
  if (state == "28P01" || message.find("no password supplied") != std::string::npos) {
    throw Exception(fmt::format(
        "O servidor PostgreSQL em {} recusou a senha do usuário '{}' (ou ela não foi dada): "
        "informe-a em PGPASSWORD ou em ~/.pgpass.",
        where, user));
  }
  if (state == "28000") {
    throw Exception(fmt::format(
        "O servidor PostgreSQL em {} recusou o acesso do usuário '{}' ao banco '{}': {}", where,
        user, database, Reason(message)));
  }
  if (state == "57P03") {
    throw Exception(fmt::format(
        "O servidor PostgreSQL em {} está iniciando ou encerrando; tente de novo em instantes.",
        where));
  }
  if (state == "53300") {
    throw Exception(fmt::format(
        "O servidor PostgreSQL em {} não aceita mais conexões (limite atingido).", where));
  }
  if (message.find("Connection refused") != std::string::npos ||
      message.find("Conexão recusada") != std::string::npos ||
      message.find("No such file or directory") != std::string::npos) {
    throw Exception(fmt::format(
        "Não foi possível conectar ao servidor PostgreSQL {}{}: a conexão foi recusada. Verifique "
        "se o servidor está no ar e aceita conexões nesse endereço.",
        where.rfind("no ", 0) == 0 ? "" : "em ", where));
  }
  if (message.find("could not translate host name") != std::string::npos) {
    throw Exception(fmt::format("O servidor PostgreSQL '{}' não foi encontrado.",
                                PQhost(conn) ? PQhost(conn) : ""));
  }
  throw Exception(fmt::format("Não foi possível conectar ao banco PostgreSQL '{}' em {}: {}",
                              database, where, Reason(message)));
}

// Drives the asynchronous connection so that errors come in their verbose form (with the
// SQLSTATE) and a silent server is given up on.
bool AwaitConnection(PGconn* conn, int timeout_seconds) {
  using Clock = std::chrono::steady_clock;
  PostgresPollingStatusType status = PGRES_POLLING_WRITING;
  while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
    pollfd descriptor{PQsocket(conn),
                      static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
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
  // The text's own settings come first; the encoding is forced to UTF-8 after them.
  const char* const keywords[] = {"dbname", "fallback_application_name", "client_encoding",
                                  nullptr};
  const char* const values[] = {conninfo.c_str(), "nrw", "UTF8", nullptr};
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
  // keyword=value: a name, optional blanks, then '='; a file path never starts that way.
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return false;
  const size_t name_start = at;
  while (at < text.size() &&
         (std::isalpha(static_cast<unsigned char>(text[at])) || text[at] == '_')) {
    ++at;
  }
  if (at == name_start) return false;
  at = text.find_first_not_of(" \t", at);
  return at != std::string_view::npos && text[at] == '=';
}

}  // namespace nrw
