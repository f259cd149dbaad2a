// PostgreSQL beside SQLite: the same statements on the same rows give the same datasets (field
// types, values, order); parameters typed the way SQLite types them; literals; errors a user can
// act on, the password never shown. Tests that need a server skip without NRW_TEST_PG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/dataset_builder.h"
#include "nrw/datetime.h"
#include "nrw/format.h"
#include "nrw/sql.h"
#include "nrwhost/database.h"
#include "sql/connection_key.h"
#include "sql_fixture.h"
#include "support/fixture_db.h"

namespace nrw {
namespace {

using support::Backend;
using support::FixtureDb;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using Values = std::vector<Variant>;

#define SKIP_WITHOUT_SERVER()                                                               \
  if (!support::Available(Backend::kPostgreSQL)) {                                          \
    GTEST_SKIP() << "NRW_TEST_PG não definido: sem servidor PostgreSQL para esta execução"; \
  }

// Portable rows: texts whose byte order differs from a dictionary's, whole and fractional amounts,
// a leap day, nulls.
constexpr const char* kRows = R"(
  INSERT INTO DIRFREG2 (CODIGOEMPRESA, ANOBASE, TIPOINSCRBENEF, INSCRFEDERALBENEF, CODIGORETENCAO,
                        TIPOINFORME, VALORRENDIMENTO, VALORRETIDO, OUTRASINFORMACOES)
  VALUES (1, '2023-01-01', 1, 'ana', 561, 1, 1000.5, 0, NULL),
         (1, '2023-01-01', 1, 'Ábaco', 588, 2, 200, 12.34, 'linha'),
         (1, '2023-01-01', 1, 'Zeca', 561, 1, 0, 0, ''),
         (2, '2022-01-01', 1, 'Bia', 561, 1, 7, 0, NULL);
  INSERT INTO SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, INSCRFEDERAL, QUANTCOTAS,
                     DATAINICIOSOCIO, DATAFIMSOCIO)
  VALUES (1, 1, 'Ana', '111', 10, '2020-01-31', '2024-02-29'),
         (1, 2, 'bruno', '222', 5, '2021-05-01', NULL);
)";

class BothDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SERVER();
    sqlite_ = std::make_unique<FixtureDb>(Backend::kSQLite);
    pg_ = std::make_unique<FixtureDb>(Backend::kPostgreSQL);
    sqlite_->Exec(kRows);
    pg_->Exec(kRows);
  }

  static TDataSetRef Open(FixtureDb& db, const std::string& sql, const Values& values) {
    return ExecutarSQL(sql, values, true, false, -1, "", &db.Connection());
  }

  std::unique_ptr<FixtureDb> sqlite_;
  std::unique_ptr<FixtureDb> pg_;
};

// Field by field, row by row in the dataset's order: name (without regard to case), type, value.
void ExpectSameDataSet(TnClientDataSet& expected, TnClientDataSet& actual, const char* name) {
  ASSERT_EQ(actual.FieldCount(), expected.FieldCount()) << name;
  ASSERT_EQ(actual.RecordCount(), expected.RecordCount()) << name;
  for (int f = 0; f < expected.FieldCount(); ++f) {
    EXPECT_TRUE(SameText(actual.Fields(f).FieldName(), expected.Fields(f).FieldName()))
        << name << ": " << actual.Fields(f).FieldName();
    EXPECT_EQ(actual.Fields(f).DataType(), expected.Fields(f).DataType())
        << name << ": " << expected.Fields(f).FieldName();
  }
  expected.First();
  actual.First();
  for (int row = 1; !expected.Eof(); ++row, expected.Next(), actual.Next()) {
    for (int f = 0; f < expected.FieldCount(); ++f) {
      EXPECT_EQ(actual.Fields(f).Value(), expected.Fields(f).Value())
          << name << ", linha " << row << ": " << expected.Fields(f).FieldName();
    }
  }
}

TEST_F(BothDatabases, SameStatementsGiveTheSameDataSets) {
  struct Case {
    const char* name;
    const char* sql;
    Values values;
  };
  const Case cases[] = {
      {"declared columns, texts in byte order",
       "select CODIGOEMPRESA, ANOBASE, INSCRFEDERALBENEF, VALORRENDIMENTO, VALORRETIDO, "
       "OUTRASINFORMACOES from DIRFREG2 D where D.ANOBASE = :pAnoBase order by D.INSCRFEDERALBENEF",
       {EncodeDate(2023, 1, 1)}},
      {"the whole row", "select * from SOCIO order by NOMESOCIO", {}},
      {"aggregates",
       "select CODIGOEMPRESA, count(*) as N, sum(VALORRENDIMENTO) as TOTAL, max(ANOBASE) as "
       "ULTIMO, min(INSCRFEDERALBENEF) as PRIMEIRO from DIRFREG2 group by CODIGOEMPRESA order by 1",
       {}},
      {"date functions with parameters",
       "select INSCRFEDERAL, EXTRACT(YEAR FROM DATAFIMSOCIO) as ANO, "
       "{TIMESTAMPADD(YEAR, 1, DATAFIMSOCIO)} as MAIS_UM_ANO, "
       "{fn TIMESTAMPADD(MONTH, :pMeses, DATAINICIOSOCIO)} as MAIS_MESES, "
       "{TIMESTAMPADD(DAY, 1, DATAINICIOSOCIO)} as AMANHA from SOCIO "
       "where EXTRACT(YEAR FROM DATAFIMSOCIO) > :pAno or DATAFIMSOCIO is null order by 1",
       {1, 2022}},
      {"parameters typed by their values",
       "select :pI as I, :pF as F, :pT as T, :pD as D, :pN as N from SOCIO where CODIGOSOCIO = 1",
       {7, 2.5, "ok", EncodeDate(2024, 1, 31), Variant()}},
      {"a parameter that may be null, null",
       "select INSCRFEDERALBENEF from DIRFREG2 where (:pEmpresa is null or CODIGOEMPRESA = "
       ":pEmpresa) order by 1",
       {Variant()}},
      {"a parameter that may be null, given",
       "select INSCRFEDERALBENEF from DIRFREG2 where (:pEmpresa is null or CODIGOEMPRESA = "
       ":pEmpresa) order by 1",
       {2}},
      {"a date given as text and a code as integer text",
       "select NOMESOCIO from SOCIO where DATAINICIOSOCIO < :pData and INSCRFEDERAL = :pInscr",
       {"2021-01-01", 111}},
      {"literal operands of a part's selection (sent as untyped parameters on the server)",
       "select INSCRFEDERALBENEF, VALORRETIDO from DIRFREG2 where ANOBASE = '2023-01-01' and "
       "(INSCRFEDERALBENEF = 'Zeca') and CODIGORETENCAO in (561, 588) and VALORRENDIMENTO >= 0 "
       "order by 1",
       {}},
      {"computed texts typed by their values",
       "select '2024-01-31' as DIA, cast('Abono' as varchar(20)) as DESCRICAO, "
       "case when QUANTCOTAS > 5 then 'muitas' else 'poucas' end as COTAS from SOCIO order by 3",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataSetRef expected, actual;
    ASSERT_NO_THROW(expected = Open(*sqlite_, c.sql, c.values));
    ASSERT_NO_THROW(actual = Open(*pg_, c.sql, c.values));
    ExpectSameDataSet(*expected, *actual, c.name);
  }
}

TEST_F(BothDatabases, LiteralsOfEachConnectionReadBackAlike) {
  const Values values = {Variant(),
                         Variant(12),
                         Variant(10.0),
                         Variant(-0.125),
                         Variant("d'Ávila \\ fim"),
                         Variant(EncodeDate(2024, 2, 29)),
                         Variant(EncodeDateTime(2024, 2, 29, 10, 30, 0, 0))};
  for (const Variant& value : values) {
    const std::string sqlite_sql = "select " + sqlite_->Connection().Literal(value) + " as V";
    const std::string pg_sql = "select " + pg_->Connection().Literal(value) + " as V";
    TDataSetRef expected = Open(*sqlite_, sqlite_sql, {});
    TDataSetRef actual = Open(*pg_, pg_sql, {});
    ExpectSameDataSet(*expected, *actual, pg_sql.c_str());
  }
  // The same text on both: a module's statement is traced as it wrote it.
  for (const Variant& value : values) {
    EXPECT_EQ(pg_->Connection().Literal(value), sqlite_->Connection().Literal(value));
  }
  // As SQLite, a date literal is a date against a date column and text against text.
  const char* dates =
      "select count(*) as N, max(case when '2024-03-01' > '2024-10-01' then 1 else 0 end) as T "
      "from SOCIO where DATAINICIOSOCIO <= '2020-12-31' and DATAFIMSOCIO between '2024-01-01' "
      "and {d '2024-12-31'}";
  ExpectSameDataSet(*Open(*sqlite_, dates, {}), *Open(*pg_, dates, {}), dates);
  EXPECT_THROW(pg_->Connection().Literal(Variant(std::string("a\0b", 3))), Exception);
  EXPECT_EQ(pg_->Connection().Dialect(), TnDialect::kPostgreSQL);
}

// A statement runs again and again on its server-side name; a failure inside a transaction while
// the statement is prepared leaves the transaction going, as on SQLite.
TEST_F(BothDatabases, PreparedStatementsRunRepeatedlyAndInsideTransactions) {
  TnConnection& pg = pg_->Connection();
  pg.ExecuteScript("BEGIN");
  std::unique_ptr<TnPreparedStatement> insert = pg.Prepare(
      "insert into SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, DATAFIMSOCIO) values (:pEmp, "
      ":pSocio, :pNome, :pFim)");
  EXPECT_EQ(insert->Execute({9, 1, "Eva", EncodeDate(2030, 6, 1)}), 1);
  EXPECT_EQ(insert->Execute({9, 2, Variant(), Variant()}), 1);
  EXPECT_THAT(ErrorOf([&] { pg.Prepare("select * from NAOEXISTE")->Open({}); }),
              HasSubstr("não existe"));
  std::unique_ptr<TnPreparedStatement> count =
      pg.Prepare("select count(*) as N from SOCIO where CODIGOEMPRESA = :pEmp");
  for (const auto& [company, expected] : {std::pair{9, 2}, std::pair{1, 2}, std::pair{5, 0}}) {
    TDataSetRef rows = count->Open({company});
    EXPECT_EQ(rows->FieldByName("N").AsInteger(), expected) << company;
  }
  pg.ExecuteScript("COMMIT");
}

// The statements of separated parts differ only in the value naming the part: on the server they
// are one prepared statement, run with each part's value.
TEST_F(BothDatabases, PartsShareOnePreparedStatement) {
  for (const char* who : {"ana", "Zeca", "Bia", "ana"}) {
    const std::string sql = std::string("select INSCRFEDERALBENEF from DIRFREG2 where ") +
                            "INSCRFEDERALBENEF = '" + who + "' order by 1";
    TDataSetRef rows = Open(*pg_, sql, {});
    ASSERT_EQ(rows->RecordCount(), 1) << who;
    EXPECT_EQ(rows->Fields(0).AsString(), who);
  }
  // Kept on the session for the next part once its datasets are gone.
  TDataSetRef kept = Open(*pg_,
                          "select count(*) as N from pg_prepared_statements where statement like "
                          "'%INSCRFEDERALBENEF = $1 ORDER BY%'",
                          {});
  EXPECT_EQ(kept->FieldByName("N").AsInteger(), 1);
}

// Inside the command's snapshot, the statements the next parts are expected to send go to the
// server ahead, in one round trip: a part's statement is then served from the rows read ahead; a
// forecast the server refuses (one the module would not have sent) costs nothing but itself.
TEST_F(BothDatabases, PartsStatementsAreReadAheadAndARefusedForecastHarmsNothing) {
  TnConnection& pg = pg_->Connection();
  pg_->Exec("INSERT INTO SOCIO (CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO) VALUES (1, 3, 'Eva')");
  ReadSnapshot snapshot(pg);
  // When the server ran the statement, and a quotient that fails for a name no partner has.
  const auto part_statement = [&](const std::string& who) {
    return Open(*pg_,
                "select extract(epoch from clock_timestamp()) as T, 10 / count(*) as Q from SOCIO "
                "where NOMESOCIO = '" +
                    who + "'",
                {});
  };
  const auto now = [&] {
    return Open(*pg_, "select extract(epoch from clock_timestamp()) as T", {})->Fields(0).AsFloat();
  };
  const auto part = [](const char* who) { return std::vector<Variant>{Variant(who)}; };

  StatementHost::PartsAhead(pg, {part("Ana"), part("bruno"), part("Zoe"), part("Eva")});
  EXPECT_EQ(part_statement("Ana")->FieldByName("Q").AsInteger(), 10);
  // Forecasts for bruno, Zoe (division by zero) and Eva (left undone after the failure).
  StatementHost::PartsAhead(pg, {part("bruno"), part("Zoe"), part("Eva")});
  const double sent = now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TDataSetRef bruno = part_statement("bruno");
  EXPECT_EQ(bruno->FieldByName("Q").AsInteger(), 10);
  EXPECT_LT(bruno->FieldByName("T").AsFloat(), sent + 0.1) << "served from the rows read ahead";

  StatementHost::PartsAhead(pg, {part("Zoe"), part("Eva")});
  StatementHost::PartsAhead(pg, {part("Eva")});
  TDataSetRef eva = part_statement("Eva");
  EXPECT_EQ(eva->FieldByName("Q").AsInteger(), 10) << "the transaction goes on";
  EXPECT_GT(eva->FieldByName("T").AsFloat(), sent + 0.2) << "run when asked";
  StatementHost::PartsAhead(pg, {});
}

TEST(PgErrors, StatementsAUserCanActOn) {
  SKIP_WITHOUT_SERVER();
  FixtureDb db(Backend::kPostgreSQL);
  struct Case {
    const char* sql;
    Values values;
    const char* message;
  };
  const Case cases[] = {
      {"select * from NAOEXISTE where X = :pX",
       {1},
       "Erro no banco de dados: a tabela ou visão \"naoexiste\" não existe no banco de dados."},
      {"select NAOEXISTE from SOCIO", {}, "a coluna \"naoexiste\" não existe"},
      {"select naoexiste(1)", {}, "a instrução usa uma função que não existe"},
      {"select 1 / 0", {}, "Erro no banco de dados: um valor não pôde ser usado na instrução"},
      {"select 1; select 2", {}, "A instrução contém mais de um comando SQL."},
      {"select * from SOCIO where CODIGOSOCIO = $1", {}, "somente :nome é aceito"},
      {"select ?", {}, "somente :nome é aceito"},
      {" -- nada\n;", {}, "A instrução SQL está vazia."},
  };
  for (const Case& c : cases) {
    // One Portuguese line: the server's words and the statement are the detail.
    EXPECT_THAT(ErrorOf([&] { ExecutarSQL(c.sql, c.values); }),
                AllOf(HasSubstr(c.message), Not(HasSubstr("\n"))))
        << c.sql;
  }
}

TEST(PgErrors, ALostConnectionIsNamed) {
  SKIP_WITHOUT_SERVER();
  std::unique_ptr<TnConnection> victim = OpenPostgreSQL(support::TestServer());
  std::unique_ptr<TnConnection> other = OpenPostgreSQL(support::TestServer());
  TDataSetRef pid = victim->Prepare("select pg_backend_pid() as P")->Open({});
  other->Prepare("select pg_terminate_backend(:pPid)")->Open({pid->Fields(0).AsInteger()});
  EXPECT_THAT(ErrorOf([&] { victim->Prepare("select 1")->Open({}); }),
              HasSubstr("A conexão com o servidor PostgreSQL foi perdida"));
}

TEST(PgConnect, FailuresSayWhatFailedWithoutThePassword) {
  struct Case {
    const char* name;
    std::string target;
    const char* message;
  };
  std::vector<Case> cases = {
      {"password in a URI", "postgresql://nrw:segredo123@127.0.0.1:1/nrw",
       "não pode fazer parte do endereço"},
      {"password in a conninfo", "host=127.0.0.1 port=1 password=segredo123",
       "informe-a em PGPASSWORD ou em ~/.pgpass"},
      {"malformed text with a password", "postgresql://nrw:segredo123@[::1", "inválido"},
      {"nobody listening", "host=127.0.0.1 port=1 dbname=nrw connect_timeout=5",
       "a conexão foi recusada"},
  };
  if (support::Available(Backend::kPostgreSQL)) {
    cases.push_back({"database missing", support::TestServer() + " dbname=nao_existe",
                     "O banco de dados 'nao_existe' não existe no servidor PostgreSQL"});
    cases.push_back({"role missing", support::TestServer() + " user=ninguem",
                     "recusou o acesso do usuário 'ninguem'"});
  }
  for (const Case& c : cases) {
    EXPECT_THAT(ErrorOf([&] { OpenPostgreSQL(c.target); }),
                AllOf(HasSubstr(c.message), Not(HasSubstr("segredo123"))))
        << c.name;
  }
}

}  // namespace
}  // namespace nrw
