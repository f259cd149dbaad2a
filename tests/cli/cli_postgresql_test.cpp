// nrw on a PostgreSQL server: demo-db loads the demo there, and every module's report comes out
// byte for byte as on the SQLite demo of the same year. Connection failures are failed runs that
// say what failed and never show the password.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "nrw_driver.h"
#include "nrwhost/database.h"
#include "support/fixture_db.h"
#include "support/temp_dir.h"

namespace {

using cli_test::Nrw;
using cli_test::Outcome;

class CliPostgreSQL : public ::testing::Test {
 protected:
  // Both demos once per process: the file, and the server in a schema of its own that the
  // conninfo's search_path names.
  static void SetUpTestSuite() {
    if (!support::Available(support::Backend::kPostgreSQL)) return;
    dir_ = std::make_unique<support::TempDir>();
    schema_ = fmt::format("nrw_cli_{}", getpid());
    admin_ = nrw::OpenPostgreSQL(support::TestServer());
    admin_->ExecuteScript("CREATE SCHEMA " + schema_);
    server_ = support::TestServer() + " options='-csearch_path=" + schema_ + "'";
    ASSERT_EQ(Nrw({"demo-db", File(), "--ano", "2023"}).status, 0);
    const Outcome demo = Nrw({"demo-db", server_, "--ano", "2023"});
    ASSERT_EQ(demo.status, 0) << demo.err;
  }
  static void TearDownTestSuite() {
    if (admin_) admin_->ExecuteScript("DROP SCHEMA " + schema_ + " CASCADE");
    admin_.reset();
    dir_.reset();
  }
  void SetUp() override {
    if (!support::Available(support::Backend::kPostgreSQL)) {
      GTEST_SKIP() << "NRW_TEST_PG não definido: sem servidor PostgreSQL para esta execução";
    }
  }
  static std::string File() { return dir_->File("demo.db"); }

  static std::unique_ptr<support::TempDir> dir_;
  static std::unique_ptr<nrw::TnConnection> admin_;
  static std::string schema_;
  static std::string server_;
};

std::unique_ptr<support::TempDir> CliPostgreSQL::dir_;
std::unique_ptr<nrw::TnConnection> CliPostgreSQL::admin_;
std::string CliPostgreSQL::schema_;
std::string CliPostgreSQL::server_;

TEST_F(CliPostgreSQL, EveryModulePrintsTheSameDocumentOnBothDatabases) {
  struct Case {
    const char* module;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {"RptIncomeStatement", {"pAnoBase1=01/01/2023"}},
      {"RptCompanyPayeeStatement", {"pAnoBase1=01/01/2023", "pDispensarAss=1"}},
      {"RptStatementRoster", {"pAnoBase=01/01/2023"}},
      {"RptWithholdingReview", {"pAnoBase=01/01/2023"}},
      {"RptPayerRoster", {"pAnoBase=01/01/2023"}},
      {"RptPayrollTotals", {"pCompet=01/03/2023"}},
      {"RptPayrollTotalsWide", {"pCompetInicial=01/01/2023", "pCompetFinal=31/12/2023"}},
      {"RptStateGuideB", {"pAnoBase=01/01/2023"}},
  };
  for (const Case& c : cases) {
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
      outputs[i] = dir_->File(fmt::format("{}_{}.txt", c.module, i));
      std::vector<std::string> args = {"run",   c.module,  "--db", i == 0 ? File() : server_,
                                       "--out", outputs[i]};
      for (const std::string& param : c.params) args.insert(args.end(), {"-p", param});
      const Outcome run = Nrw(args);
      ASSERT_EQ(run.status, 0) << c.module << (i == 0 ? " (SQLite)\n" : " (PostgreSQL)\n")
                               << run.err;
    }
    const std::string sqlite = support::ReadFile(outputs[0]);
    EXPECT_FALSE(sqlite.empty()) << c.module;
    EXPECT_TRUE(sqlite == support::ReadFile(outputs[1])) << c.module << " difere";
  }
}

// A split reads its parts' statements ahead on the server (a round trip per batch of parts): each
// part the same bytes as on SQLite.
TEST_F(CliPostgreSQL, EveryPartOfASplitIsTheSameOnBothDatabases) {
  const auto split = [&](const std::string& db, const std::string& folder) {
    const Outcome run =
        Nrw({"run", "RptIncomeStatement", "--db", db, "-p", "pAnoBase1=01/01/2023", "--split",
             "pBeneficiarios", "--out", dir_->File(folder) + "/{pBeneficiarios}.txt"});
    EXPECT_EQ(run.status, 0) << folder << "\n" << run.err;
  };
  split(File(), "sqlite");
  split(server_, "pg");
  size_t parts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_->File("sqlite"))) {
    const std::string name = entry.path().filename().string();
    const std::string sqlite = support::ReadFile(entry.path().string());
    EXPECT_TRUE(sqlite == support::ReadFile(dir_->File("pg/" + name))) << name;
    ++parts;
  }
  EXPECT_GT(parts, 20u) << "more parts than one batch read ahead";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_->File("pg")),
                          std::filesystem::directory_iterator{}),
            static_cast<std::ptrdiff_t>(parts));
}

// A report only reads: what is no query is refused before it is sent, naming the layout; a change
// hidden in a query fails in the command's read-only transaction.
TEST_F(CliPostgreSQL, ReportRunsOnlyRead) {
  struct Case {
    const char* name;
    std::string sql;
    const char* in_err;
  };
  const std::string copy = dir_->File("copia.csv");
  const Case cases[] = {
      {"a change", "delete from DIRFREG2 D where 1 = 1 {filtros} returning D.CODIGOEMPRESA",
       "O layout RptIncomeStatement.json pediu ao banco de dados uma instrução que não é uma "
       "consulta (DELETE)"},
      {"a table copied to a file of the server",
       "copy (select * from DIRFREG2 D where 1 = 1 {filtros}) to '" + copy + "'", "(COPY)"},
      {"a block of code", "do $$ begin perform 1; end $$ {filtros}", "(DO)"},
      {"a file written by a function",
       "select lo_export(1, '" + copy + "') as CodigoEmpresa from DIRFREG2 D where 1 = 1 {filtros}",
       "(lo_export)"},
      {"a change inside a query",
       "with x as (delete from DIRFREG2 D where 1 = 1 {filtros} returning D.CODIGOEMPRESA) "
       "select * from x",
       "somente para leitura"},
  };
  const std::string before = nrw::OpenPostgreSQL(server_)
                                 ->Prepare("select count(*) from DIRFREG2")
                                 ->Open({})
                                 ->Fields(0)
                                 .AsString();
  for (const Case& c : cases) {
    std::ifstream in(std::string(NRW_SOURCE_DIR) + "/layouts/RptIncomeStatement.json");
    nlohmann::json json = nlohmann::json::parse(in);
    json["dataset"]["sql"] = c.sql;
    std::ofstream(dir_->File("RptIncomeStatement.json")) << json.dump();
    const Outcome run = Nrw({"--layouts", dir_->Path().string(), "run", "RptIncomeStatement",
                             "--db", server_, "-p", "pAnoBase1=01/01/2023"});
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find(c.in_err), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_FALSE(std::filesystem::exists(copy)) << c.name;
  }
  EXPECT_EQ(nrw::OpenPostgreSQL(server_)
                ->Prepare("select count(*) from DIRFREG2")
                ->Open({})
                ->Fields(0)
                .AsString(),
            before);
}

// The server's refusals and the time limit said in Portuguese on one line; the server's own words
// only under --verbose.
TEST_F(CliPostgreSQL, TheServersRefusalsAreSaidInPortuguese) {
  const std::string role = schema_ + "_leitor";
  admin_->ExecuteScript("CREATE ROLE " + role + " LOGIN; GRANT USAGE ON SCHEMA " + schema_ +
                        " TO " + role);
  std::ifstream in(std::string(NRW_SOURCE_DIR) + "/layouts/RptPayerRoster.json");
  nlohmann::json json = nlohmann::json::parse(in);
  json["dataset"]["sql"] = "select extract(year from :pAnoBase) as ANOBASE from pg_sleep(30)";
  std::filesystem::create_directories(dir_->File("lento"));
  std::ofstream(dir_->File("lento/RptPayerRoster.json")) << json.dump();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* in_err;
    const char* in_verbose;
  };
  const Case cases[] = {
      {"a role without rights on the tables",
       {"run", "RptWithholdingReview", "--db", server_ + " user=" + role},
       1,
       "Erro no banco de dados: o usuário do banco não tem permissão",
       "permission denied"},
      {"a role that does not exist",
       {"run", "RptWithholdingReview", "--db", server_ + " user=ninguem_" + schema_},
       1,
       "recusou o acesso do usuário 'ninguem_",
       "does not exist"},
      {"an option libpq does not know",
       {"run", "RptWithholdingReview", "--db", "postgresql://127.0.0.1/nrw?nao_existe=1"},
       2,
       "Endereço de banco PostgreSQL inválido",
       "nao_existe"},
      {"a statement past the time limit",
       {"--layouts", dir_->File("lento"), "run", "RptPayerRoster", "--db", server_,
        "--tempo-limite", "2"},
       1,
       "A execução passou do tempo limite de 2s (--tempo-limite) e foi interrompida.",
       ""},
  };
  for (const Case& c : cases) {
    const Outcome plain = Nrw(c.args);
    EXPECT_EQ(plain.status, c.status) << c.name << "\n" << plain.err;
    EXPECT_NE(plain.err.find(c.in_err), std::string::npos) << c.name << "\n" << plain.err;
    EXPECT_EQ(plain.err.find(c.in_verbose), *c.in_verbose ? std::string::npos : 0) << c.name << "\n"
                                                                                   << plain.err;
    std::vector<std::string> verbose = c.args;
    verbose.insert(verbose.begin(), "--verbose");
    const Outcome detailed = Nrw(verbose);
    EXPECT_NE(detailed.err.find(c.in_verbose), std::string::npos) << c.name << "\n" << detailed.err;
  }
  admin_->ExecuteScript("DROP OWNED BY " + role + "; DROP ROLE " + role);
}

TEST_F(CliPostgreSQL, DemoDbKeepsALoadedDatabaseUnlessForced) {
  const Outcome again = Nrw({"demo-db", server_, "--ano", "2023"});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("já contém as tabelas do sistema (use --force"), std::string::npos)
      << again.err;
  const Outcome forced = Nrw({"demo-db", server_, "--ano", "2022", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  const Outcome run =
      Nrw({"run", "RptWithholdingReview", "--db", server_, "-p", "pAnoBase=01/01/2021"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("2021"), std::string::npos) << "the year before the new base year";
}

// Needs no server: nothing listens on port 1. A password in the text is a usage error.
TEST(CliPostgreSQLFailures, AFailedConnectionIsAFailedRunWithoutThePassword) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* in_err;
  };
  const Case cases[] = {
      {{"run", "RptIncomeStatement", "--db", "host=127.0.0.1 port=1 dbname=escritorio"},
       1,
       "a conexão foi recusada"},
      {{"run", "RptIncomeStatement", "--db", "postgresql://nrw:segredo123@127.0.0.1:1/x"},
       2,
       "PGPASSWORD"},
      {{"demo-db", "postgresql://nrw:segredo123@127.0.0.1:1/x"}, 2, "PGPASSWORD"},
      {{"panel", "RptIncomeStatement", "--db", "host=127.0.0.1 port=1 password=segredo123"},
       2,
       "PGPASSWORD"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Nrw(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args[3 % c.args.size()] << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.in_err), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("segredo123"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out.find("segredo123"), std::string::npos) << outcome.out;
  }
}

}  // namespace
