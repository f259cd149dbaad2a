// nrw send beside a local SMTP server: the income statements of the demo database, written
// protected by nrw run, each delivered to its own recipient exactly once, whatever the server
// answers and wherever the sender is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "cli/nrw_driver.h"
#include "mail/journal.h"
#include "mail/sha256.h"
#include "nrwhost/database.h"
#include "send/send_support.h"
#include "support/fixture_db.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nrw::mail::DeliveryStatus;
using nrw::mail::JournalEntry;
using send_test::ReceivedMail;

constexpr const char* kPassword = "{pBeneficiarios:digits:5}";
constexpr const char* kFrom = "Escritório Contábil <rh@escritorio.example>";

// The demo database of 2024 and its income statements, one protected PDF per beneficiary, made
// once for the suite; each test works on its own copy.
struct Season {
  support::TempDir dir;
  std::string db = dir.File("demo.db");
  std::string parts = dir.File("partes");
  //! The address each beneficiary's statement must reach; none for those without one.
  std::map<std::string, std::string> address_of;

  Season() {
    EXPECT_EQ(cli_test::Nrw({"demo-db", db, "--ano", "2024"}).status, 0);
    fs::create_directory(parts);
    const cli_test::Outcome run = cli_test::Nrw(
        {"run", "RptIncomeStatement", "--db", db, "-p", "pAnoBase1=01/01/2024", "--split",
         "pBeneficiarios", "--out", parts + "/{pBeneficiarios}.pdf", "--password", kPassword});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto connection = nrw::OpenSQLite(db, nrw::OpenMode::ReadOnly);
    const auto statement = connection->Prepare(
        "SELECT COALESCE((SELECT EMAIL FROM FUNCPESSOA WHERE CPFFUNC = :p), (SELECT EMAIL FROM "
        "DIRFREGBENEFICIARIO WHERE INSCRFEDERALBENEF = :p AND EMAIL IS NOT NULL ORDER BY "
        "ANOBASE DESC LIMIT 1))");
    for (const auto& entry : fs::directory_iterator(parts)) {
      const std::string cpf = entry.path().stem().string();
      const nrw::TDataSetRef rows = statement->Open({nrw::Variant(cpf)});
      rows->First();
      if (!rows->Fields(0).IsNull()) address_of[cpf] = rows->Fields(0).AsString();
    }
  }
};

const Season& TheSeason() {
  static const auto season = std::make_unique<Season>();
  return *season;
}

class Send : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(TheSeason().parts, dir_.File("partes"));
    fs::copy_file(TheSeason().db, dir_.File("demo.db"));
    fs::create_directory(spool_);
    parts_ = send_test::WriteManifest(manifest_, dir_.Path().string(), dir_.File("partes"),
                                      kPassword, "demo.db");
    ASSERT_GT(parts_.size(), 20u);
    ASSERT_LT(TheSeason().address_of.size(), parts_.size()) << "some have no address";
  }

  cli_test::Outcome SendTo(const send_test::LocalSmtpServer& server,
                           std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"send", manifest_,     "--smtp", server.Url(), "--from",
                                     kFrom,  "--intervalo", "0.05",   "--espera",   "10"};
    args.insert(args.end(), more.begin(), more.end());
    return cli_test::Nrw(args);
  }

  std::vector<JournalEntry> Journal() const {
    return nrw::mail::Journal::Preview(
               manifest_ + ".envios.db",
               {"RptIncomeStatement", "2026-12-09T22:00:00-03:00", "partes/{pBeneficiarios}.pdf"})
        ->Entries();
  }

  const send_test::DocumentPart& PartOf(const std::string& sha256) const {
    for (const send_test::DocumentPart& part : parts_) {
      if (part.sha256 == sha256) return part;
    }
    throw std::runtime_error("an attachment that is no part: " + sha256);
  }

  // Every message received carries one part, to that part's own recipient; answers how many
  // messages each part's document came in.
  std::map<std::string, int> CheckReceived() const {
    std::map<std::string, int> received;
    for (const ReceivedMail& mail : send_test::ReadMailIn(spool_)) {
      EXPECT_EQ(mail.attachment_sha256.size(), 1u) << mail.file;
      if (mail.attachment_sha256.size() != 1) continue;
      const send_test::DocumentPart& part = PartOf(mail.attachment_sha256[0]);
      const auto expected = TheSeason().address_of.find(part.registration);
      EXPECT_TRUE(expected != TheSeason().address_of.end()) << part.registration;
      if (expected != TheSeason().address_of.end()) {
        EXPECT_EQ(mail.to, expected->second);
      }
      ++received[part.registration];
    }
    return received;
  }

  std::string AddressOfPart(size_t index) const {
    return TheSeason().address_of.at(parts_.at(index).registration);
  }
  //! The index of the n-th part (from 0) that has an address.
  size_t PartWithAddress(int n) const {
    for (size_t i = 0; i < parts_.size(); ++i) {
      if (TheSeason().address_of.count(parts_[i].registration) != 0 && n-- == 0) return i;
    }
    throw std::runtime_error("not so many parts with an address");
  }

  support::TempDir dir_;
  std::string manifest_ = dir_.File("informes.jsonl");
  std::string spool_ = dir_.File("spool");
  std::vector<send_test::DocumentPart> parts_;
};

TEST_F(Send, EveryRecipientReceivesExactlyTheirOwnPartAndASecondRunSendsNothing) {
  const send_test::LocalSmtpServer server(spool_);
  const cli_test::Outcome first = SendTo(server);
  EXPECT_EQ(first.status, 0) << first.err;
  const std::map<std::string, int> received = CheckReceived();
  EXPECT_EQ(received.size(), TheSeason().address_of.size());
  for (const auto& [cpf, count] : received) EXPECT_EQ(count, 1) << cpf;
  const size_t without = parts_.size() - TheSeason().address_of.size();
  EXPECT_NE(first.err.find("Resumo: " + std::to_string(received.size()) +
                           " enviadas, 0 com falha, " + std::to_string(without) + " sem envio."),
            std::string::npos)
      << first.err;

  // The journal lists who has no address.
  size_t listed = 0;
  for (const JournalEntry& entry : Journal()) {
    const bool has_address = TheSeason().address_of.count(entry.registration) != 0;
    EXPECT_EQ(entry.status, has_address ? DeliveryStatus::kSent : DeliveryStatus::kSkipped);
    if (!has_address) {
      EXPECT_EQ(entry.reason, "sem endereço de e-mail");
      EXPECT_FALSE(entry.name.empty());
      ++listed;
    }
  }
  EXPECT_EQ(listed, without);

  const size_t messages = send_test::ReadMailIn(spool_).size();
  const cli_test::Outcome second = SendTo(server);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(send_test::ReadMailIn(spool_).size(), messages);
  EXPECT_NE(second.err.find("Resumo: 0 enviadas"), std::string::npos) << second.err;
}

TEST_F(Send, TemporaryRefusalsAreTriedAgainAndPermanentOnesRecordedOnce) {
  const std::string deferred = AddressOfPart(PartWithAddress(1));
  const std::string rejected = AddressOfPart(PartWithAddress(2));
  const send_test::LocalSmtpServer server(spool_, {"--defer-once", deferred, "--reject", rejected});
  const cli_test::Outcome outcome = SendTo(server);
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_NE(outcome.err.find("550 5.1.1 Caixa postal inexistente"), std::string::npos);
  for (const auto& [cpf, count] : CheckReceived()) EXPECT_EQ(count, 1) << cpf;
  const std::string log = support::ReadFile(spool_ + "/rcpt.log");
  EXPECT_NE(log.find(deferred + " 451\n"), std::string::npos) << log;
  EXPECT_NE(log.find(deferred + " 250\n"), std::string::npos) << log;
  EXPECT_NE(log.find(rejected + " 550\n"), std::string::npos);
  EXPECT_EQ(log.find(rejected, log.find(rejected) + 1), std::string::npos) << "tried again";
  for (const JournalEntry& entry : Journal()) {
    if (entry.address == deferred) {
      EXPECT_EQ(entry.status, DeliveryStatus::kSent);
      EXPECT_EQ(entry.attempts, 2);
    }
    if (entry.address == rejected) {
      EXPECT_EQ(entry.status, DeliveryStatus::kFailedPermanent);
      EXPECT_EQ(entry.attempts, 1);
      EXPECT_EQ(entry.reply, "550 5.1.1 Caixa postal inexistente");
    }
  }
}

// The server keeps the third message and never answers; the sender is killed while it waits, as a
// power cut would stop it. The next run sends the rest, not that one, and says so.
TEST_F(Send, ARunKilledHalfwayIsResumedWithoutSendingAnythingTwice) {
  const size_t hung_index = PartWithAddress(2);
  const std::string hung = AddressOfPart(hung_index);
  const send_test::LocalSmtpServer server(spool_, {"--hang-once", hung});
  {
    send_test::ChildProcess sender({std::string(NRW_BUILD_DIR) + "/bin/nrw", "send", manifest_,
                                    "--smtp", server.Url(), "--from", kFrom, "--espera", "60"},
                                   dir_.File("killed.err"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(spool_ + "/hung") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(spool_ + "/hung")) << support::ReadFile(dir_.File("killed.err"));
    const int status = sender.Kill(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  const cli_test::Outcome resumed = SendTo(server);
  EXPECT_EQ(resumed.status, 1) << "a part is left for the user to check";
  EXPECT_NE(resumed.err.find("1 pendentes de conferência"), std::string::npos) << resumed.err;
  EXPECT_NE(resumed.err.find(hung + ">: o envio anterior foi interrompido"), std::string::npos)
      << resumed.err;
  std::map<std::string, int> received = CheckReceived();
  EXPECT_EQ(received.size(), TheSeason().address_of.size());
  for (const auto& [cpf, count] : received) EXPECT_EQ(count, 1) << cpf;

  // Asked to, the sender sends it again, under its first Message-ID.
  const cli_test::Outcome resent = SendTo(server, {"--reenviar-pendentes"});
  EXPECT_EQ(resent.status, 0) << resent.err;
  std::vector<std::string> ids;
  for (const ReceivedMail& mail : send_test::ReadMailIn(spool_)) {
    if (mail.to == hung) ids.push_back(mail.message_id);
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
}

TEST_F(Send, AChangedOrMissingDocumentIsNotSent) {
  const std::string changed = dir_.File(parts_[PartWithAddress(0)].file);
  const std::string missing = dir_.File(parts_[PartWithAddress(1)].file);
  support::WriteFile(changed, support::ReadFile(changed) + "\n%% acrescentado\n");
  fs::remove(missing);
  const send_test::LocalSmtpServer server(spool_);
  const cli_test::Outcome outcome = SendTo(server);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find(changed + " foi alterado depois de gerado"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find(missing + " não existe"), std::string::npos);
  const std::map<std::string, int> received = CheckReceived();
  EXPECT_EQ(received.size(), TheSeason().address_of.size() - 2);
  EXPECT_EQ(received.count(parts_[PartWithAddress(0)].registration), 0u);
}

TEST_F(Send, TheLoginComesFromANetrcFileOrTheEnvironment) {
  const send_test::LocalSmtpServer server(spool_, {"--auth", "escritorio:s3nh@"});
  const std::string host = "machine 127.0.0.1 login escritorio password ";
  support::WriteFile(dir_.File("certo.netrc"), host + "s3nh@\n");
  support::WriteFile(dir_.File("errado.netrc"), host + "outra\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* user;
    int status;
  };
  const std::vector<Case> cases = {
      {"a wrong password", {"--netrc", dir_.File("errado.netrc")}, nullptr, 1},
      {"no login", {}, nullptr, 1},
      {"netrc", {"--netrc", dir_.File("certo.netrc")}, nullptr, 0},
      {"the environment", {}, "escritorio", 0},
  };
  for (const Case& c : cases) {
    fs::remove(manifest_ + ".envios.db");
    if (c.user != nullptr) {
      setenv("NRW_SMTP_USER", c.user, 1);
      setenv("NRW_SMTP_PASSWORD", "s3nh@", 1);
    }
    const cli_test::Outcome outcome = SendTo(server, c.args);
    unsetenv("NRW_SMTP_USER");
    unsetenv("NRW_SMTP_PASSWORD");
    EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.err;
    if (c.status != 0) {
      EXPECT_NE(outcome.err.find("o envio parou"), std::string::npos) << c.name << outcome.err;
      EXPECT_TRUE(send_test::ReadMailIn(spool_).empty()) << c.name;
    }
  }
  EXPECT_EQ(send_test::ReadMailIn(spool_).size(), 2 * TheSeason().address_of.size());
}

TEST_F(Send, PlainTextOnlyToThisMachineUnlessAllowed) {
  const send_test::LocalSmtpServer server(spool_);
  // The same server, named so that it is not known as this machine.
  const std::string url = "smtp://[::ffff:127.0.0.1]:" + std::to_string(server.Port());
  const std::vector<std::string> args = {"send", manifest_, "--smtp", url, "--from", kFrom};
  const cli_test::Outcome refused = cli_test::Nrw(args);
  if (refused.err.find("conexão segura") == std::string::npos) {
    GTEST_SKIP() << "no IPv4-mapped addresses here: " << refused.err;
  }
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(send_test::ReadMailIn(spool_).empty());
  std::vector<std::string> allowed = args;
  allowed.push_back("--inseguro");
  EXPECT_EQ(cli_test::Nrw(allowed).status, 0);
}

TEST_F(Send, DryRunWritesEachMessageAndSendsNothing) {
  const std::string override_cpf = parts_[PartWithAddress(0)].registration;
  const std::string malformed_cpf = parts_[PartWithAddress(1)].registration;
  support::WriteFile(dir_.File("enderecos.csv"), "CPF;E-mail\n" + override_cpf +
                                                     ";outro@exemplo.example\n" + malformed_cpf +
                                                     ";sem-arroba.example\n");
  fs::create_directory(dir_.File("eml"));
  const cli_test::Outcome outcome = cli_test::Nrw(
      {"send", manifest_, "--from", kFrom, "--dry-run", dir_.File("eml"), "--enderecos",
       dir_.File("enderecos.csv"), "--assunto", "Informe {ANO} de {NOMEBENEF}"});
  EXPECT_EQ(outcome.status, 1) << "the malformed address fails its part";
  EXPECT_NE(outcome.err.find(malformed_cpf), std::string::npos);
  EXPECT_FALSE(fs::exists(manifest_ + ".envios.db"));
  const std::vector<ReceivedMail> mails = send_test::ReadMailIn(dir_.File("eml"));
  EXPECT_EQ(mails.size(), TheSeason().address_of.size() - 1);
  for (const ReceivedMail& mail : mails) {
    const send_test::DocumentPart& part = PartOf(mail.attachment_sha256.at(0));
    EXPECT_EQ(mail.to, part.registration == override_cpf
                           ? "outro@exemplo.example"
                           : TheSeason().address_of.at(part.registration));
    EXPECT_EQ(mail.subject.rfind("Informe 2024 de ", 0), 0u) << mail.subject;
    EXPECT_NE(mail.body.find("os cinco primeiros dígitos do seu CPF"), std::string::npos);
    const std::string password = [&] {
      std::string digits;
      for (const char c : part.registration) {
        if (c >= '0' && c <= '9' && digits.size() < 5) digits += c;
      }
      return digits;
    }();
    EXPECT_EQ(mail.body.find(password), std::string::npos) << "the password itself";
    EXPECT_EQ(mail.defects, 0);
  }
}

TEST_F(Send, WhatTheUserGotWrongIsFoundBeforeAnythingIsSent) {
  const send_test::LocalSmtpServer server(spool_);
  support::WriteFile(dir_.File("cortado.jsonl"), support::ReadFile(manifest_).substr(0, 2000));
  const std::string unprotected = dir_.File("sem-senha.jsonl");
  send_test::WriteManifest(unprotected, dir_.Path().string(), dir_.File("partes"), "", "demo.db");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* in_err;
  };
  const std::string url = server.Url();
  const std::vector<Case> cases = {
      {"no server", {"send", manifest_, "--from", kFrom}, "Falta --smtp"},
      {"a password in the URL",
       {"send", manifest_, "--from", kFrom, "--smtp", "smtp://eu:segredo@127.0.0.1:25"},
       "a senha não vai na linha de comando"},
      {"a sender that is no address",
       {"send", manifest_, "--from", "rh", "--smtp", url},
       "--from: endereço de e-mail inválido"},
      {"an unknown placeholder",
       {"send", manifest_, "--from", kFrom, "--smtp", url, "--assunto", "Olá {NOMBENEF}"},
       "--assunto usa {NOMBENEF}"},
      {"documents without password",
       {"send", unprotected, "--from", kFrom, "--smtp", url},
       "--sem-senha"},
      {"a manifest cut short",
       {"send", dir_.File("cortado.jsonl"), "--from", kFrom, "--smtp", url},
       "Manifesto"},
      {"a netrc that is not there",
       {"send", manifest_, "--from", kFrom, "--smtp", url, "--netrc", dir_.File("nada")},
       "--netrc"},
      {"a journal that is a folder",
       {"send", manifest_, "--from", kFrom, "--smtp", url, "--diario", dir_.File("partes")},
       "partes"},
  };
  for (const Case& c : cases) {
    const cli_test::Outcome outcome = cli_test::Nrw(c.args);
    EXPECT_EQ(outcome.status, 2) << c.name << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.in_err), std::string::npos) << c.name << "\n" << outcome.err;
  }
  EXPECT_TRUE(send_test::ReadMailIn(spool_).empty());
  EXPECT_FALSE(fs::exists(manifest_ + ".envios.db"));
}

// The addresses come alike from the demo on a server, found by the same numbers.
TEST_F(Send, RecipientsAreFoundAlikeOnAPostgreSQLServer) {
  if (!support::Available(support::Backend::kPostgreSQL)) {
    GTEST_SKIP() << "NRW_TEST_PG não definido: sem servidor PostgreSQL para esta execução";
  }
  const std::string schema = "nrw_send_" + std::to_string(getpid());
  const auto admin = nrw::OpenPostgreSQL(support::TestServer());
  admin->ExecuteScript("CREATE SCHEMA " + schema);
  const std::string server = support::TestServer() + " options='-csearch_path=" + schema + "'";
  const cli_test::Outcome demo = cli_test::Nrw({"demo-db", server, "--ano", "2024"});
  std::map<std::string, std::string> recipients[2];
  for (int i = 0; i < 2 && demo.status == 0; ++i) {
    const std::string folder = dir_.File("eml" + std::to_string(i));
    fs::create_directory(folder);
    std::vector<std::string> args = {"send", manifest_, "--from", kFrom, "--dry-run", folder};
    if (i == 1) args.insert(args.end(), {"--db", server});
    const cli_test::Outcome outcome = cli_test::Nrw(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const ReceivedMail& mail : send_test::ReadMailIn(folder)) {
      recipients[i][mail.attachment_names.at(0)] = mail.to + " " + mail.to_name;
    }
  }
  admin->ExecuteScript("DROP SCHEMA " + schema + " CASCADE");
  ASSERT_EQ(demo.status, 0) << demo.err;
  EXPECT_EQ(recipients[0].size(), TheSeason().address_of.size());
  EXPECT_EQ(recipients[0], recipients[1]);
}

// From the run's own manifest to the mailboxes, as the README shows the season.
TEST_F(Send, TheManifestOfARunIsSentAsItIs) {
  const std::string written = dir_.File("temporada");
  fs::create_directory(written);
  const std::string manifest = written + "/informes.jsonl";
  const cli_test::Outcome run = cli_test::Nrw(
      {"run", "RptIncomeStatement", "--db", dir_.File("demo.db"), "-p", "pAnoBase1=01/01/2024",
       "--split", "pBeneficiarios", "--out", written + "/{pBeneficiarios}.pdf", "--password",
       kPassword, "--manifest", manifest});
  ASSERT_EQ(run.status, 0) << run.err;
  const send_test::LocalSmtpServer server(spool_);
  const cli_test::Outcome sent =
      cli_test::Nrw({"send", manifest, "--smtp", server.Url(), "--from", kFrom});
  EXPECT_EQ(sent.status, 0) << sent.err;
  const std::vector<ReceivedMail> mails = send_test::ReadMailIn(spool_);
  EXPECT_EQ(mails.size(), TheSeason().address_of.size());
  for (const ReceivedMail& mail : mails) {
    const std::string cpf = fs::path(mail.attachment_names.at(0)).stem().string();
    EXPECT_EQ(mail.to, TheSeason().address_of.at(cpf));
    EXPECT_EQ(mail.attachment_sha256.at(0),
              nrw::mail::Sha256Hex(support::ReadFile(written + "/" + cpf + ".pdf")));
  }
  const cli_test::Outcome again =
      cli_test::Nrw({"send", manifest, "--smtp", server.Url(), "--from", kFrom});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(send_test::ReadMailIn(spool_).size(), mails.size());
}

}  // namespace
