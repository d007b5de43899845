// The migration between two real PDFs as "migrate_cue_positions_from_pdfs"
// runs it: the revised PDF from an import job or the page, the progress
// events and their job id, cancellation through the inspection id, and
// its failures.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/pdf_migration_run.hpp"
#include "fixtures.hpp"
#include "pdf_import/import_jobs.hpp"
#include "pdf_import/inspection_jobs.hpp"

namespace {

using commands::PdfMigrationRequest;
using commands::run_pdf_migration;
using Json = nlohmann::ordered_json;

const std::string one_cue = R"([{"id":"a","cueNumber":"1","cuePosition":{"x":40,"y":683,"page":1}}])";

PdfMigrationRequest request(std::string cues, std::optional<std::string> job = "job-1") {
  return {fixture("script_old.pdf"), fixture("script_new.pdf"), std::nullopt, std::move(cues), std::move(job)};
}

struct Recorded {
  std::vector<Json> events;
  commands::MigrationProgress::Send send() {
    return [this](const Json& payload) { events.push_back(payload); };
  }
};

TEST(PdfMigrationRun, CarriesTheCuesOverAndReportsEachThousandthOnceUnderItsJobId) {
  Recorded recorded;
  auto outcome = run_pdf_migration(request(one_cue), recorded.send());
  ASSERT_TRUE(outcome) << outcome.error();
  ASSERT_TRUE(*outcome);
  // The line the cue sits beside moved from page 1 (baseline 680) to the top
  // of page 2 (baseline 700).
  const Json cue = Json::parse(**outcome)["cues"][0];
  EXPECT_EQ(cue["cuePosition"]["page"], 2);
  EXPECT_NEAR(cue["cuePosition"]["y"].get<double>(), 703.0, 0.01);
  EXPECT_EQ(cue["cuePosition"]["x"], 40.0);

  ASSERT_GE(recorded.events.size(), 6u);
  const std::vector<std::pair<std::string, double>> extracting = {
      {"extracting", 0}, {"extracting", 0.0875}, {"extracting", 0.175}, {"extracting", 0.2625}, {"extracting", 0.35}};
  for (size_t k = 0; k < extracting.size(); ++k) {
    EXPECT_EQ(recorded.events[k]["stage"], extracting[k].first);
    EXPECT_EQ(recorded.events[k]["progress"].get<double>(), extracting[k].second) << k;
  }
  EXPECT_EQ(recorded.events[5]["stage"], "aligning");
  EXPECT_GT(recorded.events[5]["progress"].get<double>(), 0.35);
  double last = -1;
  for (const Json& event : recorded.events) {
    EXPECT_EQ(event["jobId"], "job-1");
    EXPECT_GT(event["progress"].get<double>(), last);
    last = event["progress"].get<double>();
  }
  EXPECT_EQ(recorded.events.back(), (Json{{"stage", "matching"}, {"progress", 1.0}, {"jobId", "job-1"}}));
}

TEST(PdfMigrationRun, WithoutCuesEndsWithDoneAndAnEmptyReportUnderAGeneratedJobId) {
  Recorded recorded;
  auto outcome = run_pdf_migration(request("[]", std::nullopt), recorded.send());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(**outcome, R"({"cues":[],"totalCues":0,"successfullyMapped":0,"nulledCueNumbers":[]})");
  EXPECT_EQ(recorded.events.back()["stage"], "done");
  EXPECT_EQ(recorded.events.back()["progress"], 1.0);
  EXPECT_EQ(recorded.events.back()["jobId"].get<std::string>().rfind("pdf-inspection-", 0), 0u);
}

TEST(PdfMigrationRun, TakesTheRevisedPdfFromItsImportJobBeforeThePagesBytes) {
  const std::string job = pdf_import::register_pdf_import(fixture("script_new.pdf"));
  auto from_job = request(one_cue);
  from_job.new_pdf_job_id = job;
  from_job.new_pdf = std::vector<uint8_t>{'j', 'u', 'n', 'k'};
  Recorded recorded;
  auto outcome = run_pdf_migration(std::move(from_job), recorded.send());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_TRUE(*outcome);
  EXPECT_TRUE(pdf_import::get_pdf_import(job));  // the job stays for the import

  auto missing = request(one_cue);
  missing.new_pdf_job_id = "pdf-import-none";
  outcome = run_pdf_migration(std::move(missing), recorded.send());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "PDF import job not found: pdf-import-none");

  auto without = request(one_cue);
  without.new_pdf.reset();
  outcome = run_pdf_migration(std::move(without), recorded.send());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "Missing replacement PDF data");
}

TEST(PdfMigrationRun, ACancelThroughTheInspectionIdAnswersNothing) {
  // During the extraction of the new PDF, and during matching.
  for (const double at : {0.2, 0.8}) {
    const std::string id = "cancel-at-" + std::to_string(at);
    bool sent = false;
    auto cancel_at = [&](const Json& payload) {
      if (!sent && payload["progress"].get<double>() >= at) {
        pdf_import::cancel_pdf_inspection(id);
        sent = true;
      }
    };
    auto outcome = run_pdf_migration(request(one_cue, id), cancel_at);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_FALSE(*outcome) << at;
  }

  auto gone = request(one_cue, "cancel-missing-job");
  gone.new_pdf_job_id = "pdf-import-none";
  pdf_import::cancel_pdf_inspection("cancel-missing-job");  // remembered for the migration that follows
  auto outcome = run_pdf_migration(std::move(gone), [](const Json&) {});
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_FALSE(*outcome);
}

TEST(PdfMigrationRun, FailsWithTheReadersAndTheExtractorsMessages) {
  auto outcome = run_pdf_migration(request("5"), [](const Json&) {});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "invalid type: integer `5`, expected a sequence at line 1 column 1");

  auto unreadable = request(one_cue);
  unreadable.old_pdf = {'n', 'o', 'p', 'e'};
  outcome = run_pdf_migration(std::move(unreadable), [](const Json&) {});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().rfind("Failed to open PDF: ", 0), 0u) << outcome.error();
}

}  // namespace
