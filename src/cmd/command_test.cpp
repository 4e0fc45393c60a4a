// Tests of the command life cycle: hook order, early ends, close in every
// case, the error of close, the general options.
#include "cmd/command.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/version.h"
#include "log/log.h"
#include "model/errors/errors.h"

namespace quillmark::cmd {
namespace {

using optionparser::Field;

// Points at the calls of the running fixture and is null between tests. The records reach it as a
// global because the hook signatures leave no room for a test argument.
std::vector<std::string>* journal = nullptr;

void note(const std::string& text) {
  if (journal != nullptr) journal->push_back(text);
}

// Every hook notes its call; the failures are chosen per test.
struct Failures {
  // One slot for each hook that can be made to fail; a null slot means success. Group's Validate
  // and the hooks of Run other than Execute have no slot and succeed in each test.
  base::ErrorPtr rootValidate, rootInit, groupInit, execute, main, rootClose, groupClose;
};
// Unlike journal it is read without a null check, so the hooks that use it may run only between
// SetUp and TearDown.
Failures* failures = nullptr;

// Stands for an option group: a nested record without a command tag, which WalkStruct therefore
// visits. It implements the four hooks that HooksOf can find.
struct Group : ParseArgsHook, ValidateHook, InitHook, CloseHook {
  std::string Path;
  static const optionparser::FieldList& Fields() {
    static const optionparser::FieldList fields = {Field("Path", R"(long:"path")", &Group::Path)};
    return fields;
  }
  base::ErrorPtr ParseArgs(optionparser::Parser&, const std::vector<std::string>&) override {
    note("group parse");
    return nullptr;
  }
  base::ErrorPtr Validate() override {
    note("group validate");
    return nullptr;
  }
  base::ErrorPtr Init(const optionparser::Commander*) override {
    note("group init");
    return failures->groupInit;
  }
  base::ErrorPtr Close() override {
    note("group close");
    return failures->groupClose;
  }
};

// Has no ValidateHook, so its entry in Hooks is null and the validate step passes it by. That is
// why no "command validate" appears in the expected journals.
struct Run : ParseArgsHook, InitHook, CloseHook {
  bool Force = false;
  static const optionparser::FieldList& Fields() {
    static const optionparser::FieldList fields = {Field("Force", R"(long:"force")", &Run::Force)};
    return fields;
  }
  base::ErrorPtr ParseArgs(optionparser::Parser&, const std::vector<std::string>&) override {
    note("command parse");
    return nullptr;
  }
  base::ErrorPtr Init(const optionparser::Commander*) override {
    note("command init");
    return nullptr;
  }
  base::ErrorPtr Close() override {
    note("command close");
    return nullptr;
  }
  base::ErrorPtr Execute(const std::vector<std::string>& args) {
    // The number of leftover words goes into the entry, so a test can tell that they arrived: "run
    // a b" gives "execute 2".
    note("execute " + std::to_string(args.size()));
    return failures->execute;
  }
};

struct Root : Command, NameHook, SubcommandsOptionalHook, ArgumentHandlerHook, ParseArgsHook, ValidateHook, InitHook, CloseHook {
  GeneralOptions General;
  Group Grouped;
  Run RunCommand;
  static const optionparser::FieldList& Fields() {
    // General and Grouped are walked as option groups in this order, while the command tag keeps
    // RunCommand out of the walk. GeneralOptions writes nothing to the journal, so its turn before
    // Grouped stays invisible there.
    static const optionparser::FieldList fields = {
        Field("General", "", &Root::General),
        Field("Grouped", R"(group:"Grouped")", &Root::Grouped),
        Field("RunCommand", R"(command:"run")", &Root::RunCommand),
    };
    return fields;
  }
  Root() {
    // Without these registrations HooksOf would find nothing for the nested records and their
    // entries would be missing. Each new Root repeats the calls, which changes nothing.
    RegisterHooks<Group>();
    RegisterHooks<Run>();
    RegisterHooks<GeneralOptions>();
  }
  std::string Name() const override { return "prog"; }
  bool AreSubcommandsOptional() const override { return true; }
  std::vector<std::string> ArgumentHandler(optionparser::Parser&, std::vector<std::string> args) override {
    note("rewrite");
    return args;
  }
  base::ErrorPtr ParseArgs(optionparser::Parser&, const std::vector<std::string>&) override {
    note("root parse");
    return nullptr;
  }
  base::ErrorPtr Validate() override {
    note("root validate");
    return failures->rootValidate;
  }
  base::ErrorPtr Init(const optionparser::Commander* command) override {
    // The text records whether the command pointer reached the hook, which the order of calls
    // alone would not show.
    note(command != nullptr ? "root init with command" : "root init");
    return failures->rootInit;
  }
  MainResult Main() override {
    note("main");
    // Wait is filled in even when an error is set, so a "wait" entry after a failing Main would
    // show that the error was not checked first.
    return {[] { note("wait"); }, failures->main};
  }
  base::ErrorPtr Close() override {
    note("root close");
    return failures->rootClose;
  }
};

class LifeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &calls;
    failures = &fail;
    // The parse hook of GeneralOptions can change the log level, which lives outside the fixture,
    // so it is saved here and restored in TearDown for the tests that follow.
    level = log::GetLevel();
  }
  void TearDown() override {
    journal = nullptr;
    failures = nullptr;
    log::SetLevel(level);
  }
  base::ErrorPtr run(std::vector<std::string> args) {
    args.insert(args.begin(), "prog");
    // Registers the root type itself, which its constructor does not do. The Exec template would
    // do this, but the tests call RunLifeCycle directly to get the error object and not an exit
    // status.
    RegisterHooks<Root>();
    return RunLifeCycle(root, optionparser::Record(root), args);
  }

  // One root serves each call of run within a test, so option fields set by one run can still be
  // set in the next.
  Root root;
  std::vector<std::string> calls;
  Failures fail;
  log::Level level = log::Level::Info;
};

TEST_F(LifeCycle, HooksRunInOrder) {
  EXPECT_EQ(run({"run", "a", "b"}), nullptr);
  // Root, group, command is the order within each step, close included: closing does not go in
  // reverse. The "wait" entry stands before the first close, so the work Main started has ended by
  // then.
  EXPECT_EQ(calls, (std::vector<std::string>{"rewrite", "root parse", "group parse", "command parse", "root validate",
                                             "group validate", "root init with command", "group init", "command init",
                                             "execute 2", "main", "wait", "root close", "group close",
                                             "command close"}));
}

TEST_F(LifeCycle, ParseErrorStillCloses) {
  base::ErrorPtr err = run({"--unknown"});
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Message(), "unknown flag `unknown'");
  // No parse hook ran, as the parser failed first, and "command close" is missing because no
  // command was chosen.
  EXPECT_EQ(calls, (std::vector<std::string>{"rewrite", "root close", "group close"}));
}

TEST_F(LifeCycle, EarlyEnds) {
  struct Case {
    const char* name;
    // A pointer to member picks the slot to fill, so one loop can make a different hook fail in
    // each case.
    base::ErrorPtr Failures::*slot;
    base::ErrorPtr value;
    bool success;
  };
  // Holds ErrCmdExit inside another error. The life cycle compares for identity in the init step,
  // so this one must come out as a failure.
  const base::ErrorPtr wrapped = model::errors::NewInternalError(ErrCmdExit);
  const base::ErrorPtr other = base::NewError("broken");
  for (const Case& c : std::vector<Case>{
           {"validate ErrCmdExit", &Failures::rootValidate, ErrCmdExit, true},
           {"init ErrCmdExit", &Failures::groupInit, ErrCmdExit, true},
           {"init wrapped ErrCmdExit", &Failures::rootInit, wrapped, false},
           {"execute failure", &Failures::execute, other, false},
           {"main failure", &Failures::main, other, false},
       }) {
    SCOPED_TRACE(c.name);
    calls.clear();
    // Clears the slot of the previous case; otherwise its error would end the run before the new
    // one is reached.
    fail = Failures{};
    fail.*c.slot = c.value;
    base::ErrorPtr err = run({"run"});
    EXPECT_EQ(err == nullptr, c.success);
    if (!c.success) {
      // Compares pointers: with a close step that succeeds, the very same error object must come
      // back, neither copied nor wrapped.
      EXPECT_EQ(err, c.value);
    }
    // Root and group close without error here, so the step gets as far as the command, however
    // early the run ended.
    EXPECT_EQ(calls.back(), "command close");
    // Validate, init and execute failures all stop before Main, so the count is 0. Just the last
    // case gets that far, and there Main itself fails after noting its call.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "main"), c.slot == &Failures::main ? 1 : 0);
  }
}

TEST_F(LifeCycle, CloseErrors) {
  const base::ErrorPtr closing = base::NewError("cannot close");
  fail.groupClose = closing;
  EXPECT_EQ(run({"run"}), closing);  // a successful run fails

  // The close error set above is still in place, so this run fails twice and gives a compound
  // error.
  fail.execute = base::NewError("broken");
  base::ErrorPtr both = run({"run"});
  auto compound = std::dynamic_pointer_cast<const model::errors::CompoundError>(both);
  ASSERT_NE(compound, nullptr);
  // The order matters: the error of the run is the current one, and the close error hangs below it
  // as the child.
  EXPECT_EQ(compound->Current(), fail.execute);
  EXPECT_EQ(compound->Child(), closing);

  // The run's own error must come back alone, with no compound around it, which the pointer
  // comparison below shows.
  fail.groupClose = model::errors::NewInternalError(ErrCmdExit);  // dropped, also wrapped
  EXPECT_EQ(run({"run"}), fail.execute);
}

TEST_F(LifeCycle, VersionAndLevels) {
  testing::internal::CaptureStdout();
  // The version flag wins over the other two, and an end by ErrVersion counts as success, hence
  // the null error.
  EXPECT_EQ(run({"--version", "--version-revision", "--debug"}), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, VersionLine("prog", Version()));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "root validate"), 0);  // the parse step ended the run

  // A new record starts with its flags false. The first run left Version set in root, and as that
  // flag is tested first, reusing root could print the version line again.
  Root second;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunLifeCycle(second, optionparser::Record(second), {"prog", "--version-revision"}), nullptr);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, Revision().empty() ? std::string("No revision defined\n") : std::string(Revision()) + "\n");

  struct Case {
    std::vector<std::string> args;
    log::Level level;
  };
  // The first two rows set two flags each and expect the stronger one: debug before quiet, quiet
  // before verbose. The row without flags expects the level to stay as it was.
  for (const Case& c : std::vector<Case>{{{"--debug", "--quiet"}, log::Level::Debug},
                                         {{"--quiet", "--verbose"}, log::Level::Error},
                                         {{"--verbose"}, log::Level::Info},
                                         {{}, log::Level::Warning}}) {
    Root fresh;
    // None of the flags selects Warning, so the level seen afterwards tells a change from no
    // change in each row.
    log::SetLevel(log::Level::Warning);
    std::vector<std::string> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    base::ErrorPtr err = RunLifeCycle(fresh, optionparser::Record(fresh), argv);
    // The streamed text is evaluated only if the check fails, and err is not null then, so the
    // call through the pointer is not made on success.
    EXPECT_EQ(err, nullptr) << err->Message();
    EXPECT_EQ(log::GetLevel(), c.level);
  }
}

TEST_F(LifeCycle, HelpRequestEndsTheParse) {
  testing::internal::CaptureStdout();
  // The flag follows the command word, yet the run must still end in the parse step, and ErrHelp
  // is turned into success.
  EXPECT_EQ(run({"run", "-h"}), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Usage:"), std::string::npos);
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "root init with command"), 0);
  // With no leftover words, "execute 0" is the entry Execute would have written, so a count of
  // zero shows that the command did not run.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "execute 0"), 0);
}

}  // namespace
}  // namespace quillmark::cmd
