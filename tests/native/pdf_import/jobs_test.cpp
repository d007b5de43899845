// The registries that let the page stop running PDF work: inspections by the
// page's id, optimisations by their own id and only from their window.
#include <gtest/gtest.h>

#include <thread>

#include "pdf_import/inspection_jobs.hpp"
#include "pdf_import/optimization_jobs.hpp"

namespace pdf_import {
namespace {

TEST(InspectionJobs, ACancelReachesTheRunningInspection) {
  PdfInspectionJob job(std::string("scan-a"));
  EXPECT_FALSE(job.cancelled());
  // The cancel knows only the id, so it has to find the job through the registry that the
  // constructor entered it in.
  cancel_pdf_inspection("scan-a");
  EXPECT_TRUE(job.cancelled());
}

TEST(InspectionJobs, ACancelThatComesBeforeItsInspectionIsKept) {
  cancel_pdf_inspection("scan-early");
  PdfInspectionJob job(std::string("scan-early"));
  EXPECT_TRUE(job.cancelled());
  // Used once: the next inspection under that id starts afresh.
  PdfInspectionJob later(std::string("scan-early"));
  EXPECT_FALSE(later.cancelled());
}

TEST(InspectionJobs, OnlyTheLatestEarlyCancelsAreKept) {
  cancel_pdf_inspection("oldest-early");
  // With these 100 the oldest cancel is the 101st from the end, so a store of at most 100 entries
  // has pushed it out. A larger limit would need more rounds here.
  for (int i = 0; i < 100; ++i) cancel_pdf_inspection("early-" + std::to_string(i));
  EXPECT_FALSE(PdfInspectionJob(std::string("oldest-early")).cancelled());
  EXPECT_TRUE(PdfInspectionJob(std::string("early-99")).cancelled());
}

TEST(InspectionJobs, WithoutAnIdTheRegistryNamesIt) {
  PdfInspectionJob first(std::nullopt);
  PdfInspectionJob second(std::nullopt);
  ASSERT_TRUE(first.id().starts_with("pdf-inspection-"));
  // 15 is the length of "pdf-inspection-", so "pdf-inspection-12" gives 12.
  const auto number = [](const std::string& id) { return std::stoull(id.substr(15)); };
  EXPECT_EQ(number(second.id()), number(first.id()) + 1);
}

TEST(InspectionJobs, ANewerInspectionUnderTheSameIdKeepsItsRegistrationWhenTheOlderEnds) {
  // Held by pointer so that it can end first; as plain locals the newer job would be destroyed
  // before the older.
  auto older = std::make_unique<PdfInspectionJob>(std::string("scan-twice"));
  PdfInspectionJob newer(std::string("scan-twice"));
  // The older job's end may remove only its own registration. If it erased whatever stands under
  // the id, the cancel below would miss the newer job.
  older.reset();
  cancel_pdf_inspection("scan-twice");
  EXPECT_TRUE(newer.cancelled());
}

// No value means the announcement succeeded; a text would be the reason it failed.
std::optional<std::string> announce_nothing(const PdfOptimizationProgress&) { return std::nullopt; }

TEST(OptimizationJobs, IdsCountUpAndProgressCarriesTheJob) {
  OptimizationJob first("Welcome", "a.pdf", std::string("pdf_import_modal"));
  OptimizationJob second("Welcome", "b.pdf", std::nullopt);
  ASSERT_TRUE(first.id().starts_with("pdf-optimization-"));
  // 17 is the length of "pdf-optimization-". The numbers are consecutive because no other job is
  // created between the two.
  EXPECT_EQ(std::stoull(second.id().substr(17)), std::stoull(first.id().substr(17)) + 1);
  const auto progress = first.progress(OptimizationPhase::Optimizing, 3, 7);
  EXPECT_EQ(progress.job_id, first.id());
  EXPECT_EQ(progress.file_name, "a.pdf");
  EXPECT_EQ(phase_name(progress.phase), "Optimizing");
  EXPECT_EQ(progress.completed_images, 3u);
  EXPECT_EQ(progress.total_images, 7u);
  EXPECT_EQ(progress.source, "pdf_import_modal");
  EXPECT_FALSE(second.progress(OptimizationPhase::Finished, 0, 0).source);
}

TEST(OptimizationJobs, OnlyTheStartingWindowMayCancel) {
  OptimizationJob job("Welcome", "a.pdf", std::nullopt);
  // The cancel returns its error text, or no value on success. A refused call must leave the flag
  // unset, which the next check confirms.
  EXPECT_EQ(cancel_pdf_optimization(job.id(), "Document:1-Pdf", announce_nothing),
            "PDF optimization belongs to a different window");
  EXPECT_FALSE(job.cancelled());

  std::vector<PdfOptimizationProgress> announced;
  auto result = cancel_pdf_optimization(job.id(), "Welcome", [&](const PdfOptimizationProgress& progress) {
    announced.push_back(progress);
    return std::nullopt;
  });
  EXPECT_FALSE(result);
  EXPECT_TRUE(job.cancelled());
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].phase, OptimizationPhase::Cancelling);
  EXPECT_EQ(announced[0].job_id, job.id());
}

TEST(OptimizationJobs, AFailedAnnouncementIsReportedButTheFlagStaysSet) {
  OptimizationJob job("Welcome", "a.pdf", std::nullopt);
  auto result = cancel_pdf_optimization(job.id(), "Welcome", [](const PdfOptimizationProgress&) {
    return std::optional<std::string>("window closed");
  });
  // The announcer's reason is appended to a fixed prefix. The work must stop even if the window
  // cannot be told, so the error does not take the cancel back.
  EXPECT_EQ(result, "Could not report PDF cancellation: window closed");
  EXPECT_TRUE(job.cancelled());
}

TEST(OptimizationJobs, AFinishedOrUnknownJobIsNoLongerRunning) {
  std::string id;
  {
    OptimizationJob job("Welcome", "a.pdf", std::nullopt);
    // The id is copied out because the job ends with this block, and its registration with it.
    id = job.id();
  }
  EXPECT_EQ(cancel_pdf_optimization(id, "Welcome", announce_nothing), "PDF optimization is no longer running");
  // An id whose ending is not a number gets the same answer as a finished job, not an error of its
  // own.
  EXPECT_EQ(cancel_pdf_optimization("pdf-optimization-x", "Welcome", announce_nothing),
            "PDF optimization is no longer running");
}

TEST(OptimizationJobs, PhasesHaveTheirWireNames) {
  // These strings are compared literally, so renaming one breaks the test; "Optimizing" is checked
  // with the progress above.
  EXPECT_EQ(phase_name(OptimizationPhase::Scanning), "Scanning");
  EXPECT_EQ(phase_name(OptimizationPhase::Finished), "Finished");
  EXPECT_EQ(phase_name(OptimizationPhase::Cancelling), "Cancelling");
  EXPECT_EQ(phase_name(OptimizationPhase::Cancelled), "Cancelled");
}

}  // namespace
}  // namespace pdf_import
