// Which requests only set, planned from the poll the line has just heard: those go out inside
// the next poll's pause, with the very lines the boundary would send; anything that reads the
// radio after a set, or needs an answer the poll does not give, is no plan and waits for the
// boundary.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flrig_post.h"
#include "polled_line.h"
#include "sharing/flrig_handler.h"
#include "sharing/rigctl_handler.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

const std::string status_vfo_a = "IF00014250000     +000000 0002000    ;";

std::string radio(const std::string& text) {
  if (text == "IF;") return status_vfo_a;
  if (text == "FB;") return "FB00007050000;";
  return {};
}

struct PlanCase {
  const char* name;
  bool flrig;
  std::string request;
  std::optional<std::vector<std::string>> lines;  // nullopt: no plan
};

class PlannedSets : public ::testing::TestWithParam<PlanCase> {};

// The plan's lines are those the boundary sends for the same request, and its answer the same.
TEST_P(PlannedSets, AreTheLinesTheBoundarySendsOrNone) {
  const PlanCase& c = GetParam();
  PolledLine polled(radio);
  RigctlHandler rigctl(polled.line);
  FlrigHandler flrig(polled.line);
  ClientProtocol& handler = c.flrig ? static_cast<ClientProtocol&>(flrig) : rigctl;

  const std::optional<PlannedRequest> plan = handler.plan_sets(c.request);
  EXPECT_TRUE(polled.sent().empty());  // planning touches nothing
  ASSERT_EQ(plan.has_value(), c.lines.has_value());
  if (!plan) return;
  EXPECT_EQ(plan->lines, *c.lines);
  const ClientAnswer at_boundary = handler.answer_with_line(c.request, polled.use.link());
  EXPECT_EQ(polled.sent(), *c.lines);
  EXPECT_EQ(plan->answer.bytes, at_boundary.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlannedSets,
    ::testing::Values(
        PlanCase{"FrequencyOnTheKnownVfo", false, "F 14074000", {{"FA00014074000;"}}},
        PlanCase{"VfoB", false, "V VFOB", {{"FN1;"}}},
        PlanCase{"Mode", false, "M CW 0", {{"MD3;"}}},
        PlanCase{"Transmit", false, "T 1", {{"TX;"}}},
        PlanCase{"SplitOn", false, "S 1 VFOB", {{"SP1;"}}},
        PlanCase{"ReadFromThePollIsNoSet", false, "f", std::nullopt},
        PlanCase{"ReadOfTheOtherVfoAsksTheRadio", false, "i", std::nullopt},
        // Over to the transmit VFO, a read there, and back: the read is after a set.
        PlanCase{"TransmitModeReadsAfterASet", false, "x", std::nullopt},
        PlanCase{"RefusedSetSendsNothing", false, "F 50000", std::nullopt},
        PlanCase{"FlrigFrequency", true, post("rig.set_vfoA", "<double>7074000</double>"),
                 {{"FA00007074000;"}}},
        PlanCase{"FlrigReadOfVfoB", true, post("rig.get_vfoB"), std::nullopt}),
    testing::CaseName());

// Without a poll heard the VFO is not known: a frequency set asks "IF;" first, so it is no plan.
TEST(PlannedSetsWithoutAPoll, AskNothingOfTheUnknown) {
  testing::FakeSerial serial;
  RadioLine line(serial.hooks());
  RigctlHandler handler(line);
  EXPECT_EQ(handler.plan_sets("F 14074000"), std::nullopt);
}

}  // namespace
}  // namespace tq27
