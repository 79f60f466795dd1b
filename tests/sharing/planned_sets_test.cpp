// Which requests only set, planned from the poll the line has just heard: those go out inside
// the next poll's pause, with the very lines the boundary would send; anything that reads the
// radio after a set, or needs an answer the poll does not give, is no plan and waits for the
// boundary.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client_requests.h"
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

// The plan's lines are those the boundary sends for the same request, and its answer the same;
// the first look and a plan made again from the same poll agree.
TEST_P(PlannedSets, AreTheLinesTheBoundarySendsOrNone) {
  const PlanCase& c = GetParam();
  PolledLine polled(radio);
  RigctlHandler rigctl(polled.line);
  FlrigHandler flrig(polled.line);
  ClientProtocol& handler = c.flrig ? static_cast<ClientProtocol&>(flrig) : rigctl;
  const ClientRequestPtr request = request_of(handler, c.request);

  const FirstLook look = handler.first_look(*request);
  const std::optional<PlannedRequest> plan = look.planned;
  const std::optional<PlannedRequest> again = handler.plan_sets(*request);
  EXPECT_TRUE(polled.sent().empty());  // planning touches nothing
  ASSERT_EQ(plan.has_value(), c.lines.has_value());
  ASSERT_EQ(again.has_value(), c.lines.has_value());
  if (!plan) return;
  EXPECT_FALSE(look.answer.has_value());  // a plan is answered once its lines are out
  EXPECT_EQ(plan->lines, *c.lines);
  EXPECT_EQ(again->lines, plan->lines);
  EXPECT_EQ(again->answer.bytes, plan->answer.bytes);
  EXPECT_TRUE(handler.plan_holds(*plan));
  const ClientAnswer at_boundary = handler.answer_with_line(*request, polled.use.link());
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
  const ClientRequestPtr request = request_of(handler, "F 14074000");
  EXPECT_EQ(handler.plan_sets(*request), std::nullopt);
  const FirstLook look = handler.first_look(*request);
  EXPECT_EQ(look.planned, std::nullopt);
  EXPECT_EQ(look.answer, std::nullopt);
}

// A plan is kept from the first look to the pause that sends it only while nothing it was made
// from has changed; each change below must be seen, else the set would go out as planned from
// what the radio no longer is (the wrong VFO, a VFO a keyed client holds, an unknown one).
struct StaleCase {
  const char* name;
  const char* request;
  std::function<void(PolledLine&, RigctlHandler&)> change;
  bool holds;
  std::optional<std::vector<std::string>> planned_again;  // nullopt: no plan now
};

class PlanKept : public ::testing::TestWithParam<StaleCase> {};

TEST_P(PlanKept, HoldsUntilWhatItReadChanges) {
  const StaleCase& c = GetParam();
  PolledLine polled(radio);
  RigctlHandler handler(polled.line);
  const ClientRequestPtr request = request_of(handler, c.request);
  const std::optional<PlannedRequest> plan = handler.first_look(*request).planned;
  ASSERT_TRUE(plan.has_value());

  c.change(polled, handler);
  EXPECT_EQ(handler.plan_holds(*plan), c.holds);
  const std::optional<PlannedRequest> again = handler.plan_sets(*request);
  ASSERT_EQ(again.has_value(), c.planned_again.has_value());
  if (!again) return;
  EXPECT_EQ(again->lines, *c.planned_again);
  // What holds is what planning again would give.
  if (c.holds) {
    EXPECT_EQ(again->lines, plan->lines);
  }
}

void nothing(PolledLine&, RigctlHandler&) {}

void later_by(PolledLine& polled, std::chrono::microseconds length) {
  polled.serial.clock.now += length;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PlanKept,
    ::testing::Values(
        StaleCase{"NothingChanged", "F 14074000", nothing, true, {{"FA00014074000;"}}},
        // The poll's answer stands for 1 s from its take, and the plan with it.
        StaleCase{"AtTheAgeOfItsPoll", "F 14074000",
                  [](PolledLine& polled, RigctlHandler&) {
                    later_by(polled, std::chrono::milliseconds(1000));
                  },
                  true, {{"FA00014074000;"}}},
        StaleCase{"PastTheAgeOfItsPoll", "F 14074000",
                  [](PolledLine& polled, RigctlHandler&) {
                    later_by(polled, std::chrono::microseconds(1000001));
                  },
                  false, std::nullopt},
        // The screen went over to VFO B: the frequency is VFO B's now.
        StaleCase{"ALineWentOut", "F 14074000",
                  [](PolledLine& polled, RigctlHandler&) { polled.use.link().send_line("FN1;"); },
                  false, {{"FB00014074000;"}}},
        // The same answer again is a new take: planned again, to the same lines.
        StaleCase{"AnAnswerWasTaken", "F 14074000",
                  [](PolledLine& polled, RigctlHandler&) {
                    polled.use.link().send_line("FB;");
                    polled.use.link().settle(150);
                    polled.use.link().take_answer();
                  },
                  false, {{"FA00014074000;"}}},
        // Another client keyed the transmitter: the VFO is not switched under it.
        StaleCase{"AnotherClientKeyed", "V VFOB",
                  [](PolledLine&, RigctlHandler& handler) { handler.another_client_keys(true); },
                  false, std::nullopt}),
    testing::CaseName());

}  // namespace
}  // namespace tq27
