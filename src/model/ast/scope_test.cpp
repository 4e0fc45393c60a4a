/*
 * Checks Scope, a stack of levels that bind names to nodes, through the calls a user makes:
 * binding, lookup, removal, cloning, popping, the call stack, the overload index and loading from
 * dependency packages. The first tests work on small scopes made by hand, while the lazy loading
 * tests share DependencyFixture, which puts package p on a marked dependency level at index 1.
 * What has been loaded of a package is counted on the package itself, so several tests load
 * through one scope and look at the result through another. Nodes are mostly compared by pointer,
 * which tells a rebound name from an equal-looking one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "model/ast/names.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// The text of the failure that fn raises ("" when it does not raise).
template <class F>
std::string RaisedText(F&& fn) {
  // An exception of another type is not caught here and fails the calling test. The text is taken
  // from the error inside the exception.
  try {
    fn();
  } catch (const base::InternalFailure& f) {
    return f.error()->Message();
  }
  return "";
}

TEST(Scope, ClonesDoNotSeeEachOthersWrites) {
  Scope original = NewScope();
  auto shared = Var("shared", Int32());
  original.Add("shared", shared);
  Scope clone = original.Clone();

  // Both sides write after the clone was made, so a level still shared for writing would show up
  // in one of the two lookups below.
  clone.Add("onlyInClone", Var("c", Int32()));
  original.Add("onlyInOriginal", Var("o", Int32()));
  EXPECT_EQ(original.Get("onlyInClone"), nullptr);
  EXPECT_EQ(clone.Get("onlyInOriginal"), nullptr);

  // The replacement has the same name and another type, so just the pointer comparison tells which
  // scope was rebound.
  auto replacement = Var("shared", Prim("int", 64));
  clone.Set("shared", replacement);
  EXPECT_EQ(clone.Get("shared"), replacement);
  EXPECT_EQ(original.Get("shared"), shared);

  // The original drops the name while the clone keeps its own replacement, so removal is as
  // private to a scope as Set.
  original.UnsafeRemoveLocal("shared");
  EXPECT_EQ(original.Get("shared"), nullptr);
  EXPECT_EQ(clone.Get("shared"), replacement);
}

TEST(Scope, InnermostBindingWins) {
  Scope s = NewScope();
  auto outer = Var("x", Int32());
  auto inner = Var("x", Prim("int", 64));
  s.Add("x", outer);
  s.Push();
  s.Add("x", inner);
  EXPECT_EQ(s.Get("x"), inner);
  // Levels are numbered from 0 here: the level NewScope starts with is 0, and the one pushed above
  // is 1. A name without a binding reports -1.
  EXPECT_EQ(s.GetWithScope("x"), std::make_pair(NodePtr(inner), 1));
  EXPECT_EQ(s.GetWithScope("missing").second, -1);
  s.Pop();
  EXPECT_EQ(s.Get("x"), outer);
}

TEST(Scope, RefusedPopsRaiseWithTheirTexts) {
  Scope s = NewScope();
  // A new scope has a single level, and that one cannot be popped.
  EXPECT_EQ(RaisedText([&] { s.Pop(); }), "cannot remove last scope level");
  s.Push();
  // The mark goes to the level that is current at the time of the call, index 1 here. Later pushes
  // do not move it.
  s.MarkGlobal();
  EXPECT_EQ(RaisedText([&] { s.Pop(); }), "cannot remove the global scope level");
  s.Push();
  s.MarkDependency();
  s.MarkDependency();  // marking the same level again does nothing
  EXPECT_EQ(RaisedText([&] { s.Pop(); }), "cannot remove the dependency scope level");
  s.Push();
  // The mark already sits at index 2 and the current level is index 3. Repeating the mark is
  // accepted on the marked level and refused on another one.
  EXPECT_EQ(RaisedText([&] { s.MarkDependency(); }), "dependency scope level already set");

  // CurrentScopeLevel is a count, not an index: one starting level and three pushes give 4, while
  // the topmost index is 3.
  EXPECT_EQ(s.CurrentScopeLevel(), 4);
  s.PopToScopeLevel(4);  // nothing to do
  EXPECT_EQ(RaisedText([&] { s.PopToScopeLevel(0); }), "cannot remove all scope levels");
  // The argument is the number of levels to keep. Keeping 1 would drop indexes 1 to 3, among them
  // both marked levels, and the global one is named. Keeping 2 spares the global level at index 1
  // and is refused for the dependency level at index 2.
  EXPECT_EQ(RaisedText([&] { s.PopToScopeLevel(1); }), "cannot remove the global scope level");
  EXPECT_EQ(RaisedText([&] { s.PopToScopeLevel(2); }), "cannot remove the dependency scope level");
  // Keeping 3 drops just index 3, which carries no mark.
  s.PopToScopeLevel(3);
  EXPECT_EQ(s.CurrentScopeLevel(), 3);

  // Without the mark there is no level to remove a global from, so the call raises even though x
  // was never bound.
  s.UnmarkGlobal();
  EXPECT_EQ(RaisedText([&] { s.UnsafeRemoveGlobalIfExists("x"); }), "global scope level is not marked");

  Scope plain = NewScope();
  EXPECT_EQ(RaisedText([&] { plain.AddDependency(NewSymbolTable()); }),
            "cannot add dependency as there is no dependency scope level");
  // Return removes a level before it takes the function off the call stack. The extra level lets
  // the first step succeed, so the refusal comes from the empty stack.
  plain.Push();
  EXPECT_EQ(RaisedText([&] { plain.Return(); }), "stack is empty, cannot remove another item");
  EXPECT_EQ(plain.CurrentScopeLevel(), 1);  // the level went before the refusal
}

TEST(Scope, BindingMisuseRaises) {
  Scope s = NewScope();
  s.Add("x", Var("x", Int32()));
  // The text depends on the level: the bottom one is called global, and the pushed one below is
  // called current.
  EXPECT_EQ(RaisedText([&] { s.Add("x", Var("x", Int32())); }), "node \"x\" already defined in global scope level");
  // The first binding stays, which the Name shows: it is still "x" and not "other".
  s.AddIfNotExists("x", Var("other", Int32()));
  EXPECT_EQ(std::dynamic_pointer_cast<Variable>(s.Get("x"))->Name, "x");
  s.Push();
  s.Add("y", Var("y", Int32()));
  EXPECT_EQ(RaisedText([&] { s.Add("y", Var("y", Int32())); }), "node \"y\" already defined in current scope level");
  // Set rebinds a name that is already bound somewhere. It does not create one, which is the task
  // of Add.
  EXPECT_EQ(RaisedText([&] { s.Set("z", Ident("z")); }), "node \"z\" not found");
  EXPECT_EQ(RaisedText([&] { s.UnsafeRemoveLocal("z"); }), "node \"z\" does not in current scope level");
  EXPECT_EQ(RaisedText([&] { (void)s.GetFromLevel("x", 5); }), "scope level 5 does not exist");

  // A name bound to a reference to itself could never be resolved to a type. Wrapping the
  // reference in a pointer does not help, so both forms are refused.
  for (const NodePtr& self : {NodePtr(Ref("T")), NodePtr(Pointer(Ref("T")))}) {
    try {
      s.Add("T", self);
      FAIL() << "no raise";
    } catch (const base::InternalFailure& f) {
      EXPECT_TRUE(errors::ContainsError(f.error(), errors::ErrSelfReferentialTypeReference));
    }
  }
  // Success here also shows that the two refused calls left T unbound, since a second Add on the
  // same level would raise.
  s.Add("T", Ref("U"));  // a reference to another name is fine
}

TEST(Scope, ScopedPopsOnEveryWayOut) {
  Scope s = NewScope();
  auto err = base::NewError("boom");
  // The callback runs one level deeper (2 instead of 1), and the error it returns is handed back
  // as the same object.
  EXPECT_EQ(s.Scoped([&] {
    EXPECT_EQ(s.CurrentScopeLevel(), 2);
    return err;
  }),
            err);
  EXPECT_EQ(s.CurrentScopeLevel(), 1);
  // The level must also go when the callback raises; otherwise the count after it would be 2.
  EXPECT_THROW((void)s.Scoped([]() -> ErrorPtr { base::Raise("raised"); }), base::InternalFailure);
  EXPECT_EQ(s.CurrentScopeLevel(), 1);
}

TEST(Scope, CallStack) {
  Scope s = NewScope();
  // Asking for the current function with an empty call stack gives an error in the result, whereas
  // Return raises in that state.
  EXPECT_TRUE(errors::ContainsError(s.Function().err, errors::ErrEmptyStack));
  auto f = Func("p/f");
  // Call does two things, pushing the function and opening a level, and Return undoes both.
  s.Call(f);
  EXPECT_EQ(s.CurrentScopeLevel(), 2);
  EXPECT_EQ(s.Function().value, f);
  s.Return();
  EXPECT_EQ(s.CurrentScopeLevel(), 1);
  EXPECT_TRUE(s.Stack.empty());
}

TEST(Scope, OverloadIndex) {
  Scope s = NewScopeWithOverloadedFunctions();
  // The part after "!" encodes the parameters. All three names reduce to "p/T//f": one with a
  // hash, one with nothing after the mark and one without the mark.
  auto withParams = Func("p/T//f!" + ManglingHash("int"));
  auto withoutParams = Func("p/T//f!");
  auto plain = Func("p/T//f");
  s.Add(withParams->Name, withParams);
  s.Add(withoutParams->Name, withoutParams);
  s.Add(plain->Name, plain);
  // The functions come back in the order in which they were added.
  EXPECT_EQ(s.GetFunctionsWithoutMangling("p/T//f"), (std::vector<FunctionPtr>{withParams, withoutParams, plain}));
  EXPECT_TRUE(s.GetFunctionsWithoutMangling("p/T//g").empty());
  // Inner levels keep the index too and are searched first.
  s.Push();
  auto inner = Func("p/T//f!");
  s.Add(inner->Name, inner);
  // The lookup stops at the innermost level that has a match. The three functions of the outer
  // level are hidden, not appended.
  EXPECT_EQ(s.GetFunctionsWithoutMangling("p/T//f"), std::vector<FunctionPtr>{inner});

  Scope without = NewScope();
  EXPECT_EQ(RaisedText([&] { (void)without.GetFunctionsWithoutMangling("f"); }),
            "you are trying to look up an overloaded function with a scope that is not yet set up for overloaded "
            "functions: please use the dedicated constructor to set up the scope accordingly");
}

// A dependency scope over package "p": struct p/A with a method and a static
// field, a non-static variable, and struct p/B.
struct DependencyFixture {
  Scope scope = NewScope();
  std::shared_ptr<Package> pkg = Pkg("p");
  std::shared_ptr<TypeStruct> a = Struct("p/A");
  std::shared_ptr<TypeStruct> b = Struct("p/B");
  std::shared_ptr<Function> method = Func("p/A//m", Ref("p/A"));
  std::shared_ptr<Variable> field = Var("p/A//count", Int32(), ModifierStatic);
  std::shared_ptr<Variable> hidden = Var("p/hidden", Int32());

  DependencyFixture() {
    // Members and declarations are linked before AddDependency receives the table, so the first
    // lookup finds a finished tree.
    a->Declarations = NodeList<Declaration>{method, field};
    pkg->Declarations = NodeList<Declaration>{a, hidden, b};
    SymbolTable table;
    table["p"] = pkg;
    // The pushed level has index 1, which the tests rely on when they read Scopes[1].
    scope.Push();
    scope.MarkDependency();
    scope.AddDependency(table);
  }
  // What lazy loading has bound of the package (for every scope).
  size_t Bound() const { return LibraryDeclarationsBound(pkg); }
  bool IsBound(const std::string& name) const { return LibraryDeclarationBound(pkg, name); }
};

TEST(Scope, LazyLoadingLoadsDeclarationsOnFirstNeed) {
  DependencyFixture f;
  // Adding a dependency registers the package without binding its declarations.
  EXPECT_EQ(f.Bound(), 0u);
  EXPECT_EQ(f.scope.Get("p"), f.pkg);
  // A member name makes the loader bind p/A and its members. The walk follows the order of
  // pkg->Declarations (p/A, p/hidden, p/B) and ends before p/B.
  EXPECT_EQ(f.scope.Get("p/A//m"), f.method);
  EXPECT_EQ(f.scope.GetLocal("p/A//count"), f.field);
  EXPECT_FALSE(f.IsBound("p/B"));  // loaded only up to p/A
  size_t loaded = f.Bound();
  EXPECT_EQ(f.scope.Get("p/A//missing"), nullptr);
  EXPECT_EQ(f.Bound(), loaded);  // no rescan
  EXPECT_EQ(f.scope.Get("p/B"), f.b);
  // p/hidden stands before p/B in the package, so the walk has already passed it by now and it
  // still has no binding.
  EXPECT_EQ(f.scope.Get("p/hidden"), nullptr);  // non-static variables are never bound
  EXPECT_EQ(f.scope.Get("q/Unknown"), nullptr);
}

TEST(Scope, LazyLoadingOfATypeAloneLeavesItsMembers) {
  DependencyFixture f;
  EXPECT_EQ(f.scope.Get("p/A"), f.a);
  EXPECT_FALSE(f.IsBound("p/A//m"));
  EXPECT_EQ(f.scope.Get("p/A//m"), f.method);  // the members come with the first member lookup
}

TEST(Scope, LazyLoadingInACloneIsSharedWithoutCopyingALevel) {
  DependencyFixture f;
  Scope clone = f.scope.Clone();
  // Taken before the first load, so equality at the end shows that loading changed neither scope's
  // level.
  auto originalEntries = f.scope.Scopes[1].Entries;
  auto originalPackages = f.scope.Scopes[1].Packages;

  EXPECT_EQ(clone.Get("p/A//m"), f.method);
  EXPECT_EQ(clone.Get("p/B"), f.b);
  // Loaded for the original too; neither scope copied the level.
  EXPECT_TRUE(f.IsBound("p/A//m"));
  EXPECT_EQ(f.scope.Get("p/A//m"), f.method);
  EXPECT_EQ(f.scope.Scopes[1].Entries, originalEntries);
  EXPECT_EQ(clone.Scopes[1].Entries, originalEntries);
  EXPECT_EQ(clone.Scopes[1].Packages, originalPackages);
}

TEST(Scope, WritesToTheDependencyLevelStayInTheirClone) {
  DependencyFixture f;
  // Loading first gives both scopes the same bound names, so differences below come from the
  // writes alone.
  ASSERT_EQ(f.scope.Get("p/A//m"), f.method);
  Scope clone = f.scope.Clone();

  // Rebinding, unbinding and binding library names touch only the clone.
  auto other = Func("p/A//m", Ref("p/A"));
  clone.Set("p/A//m", other);
  EXPECT_EQ(clone.Get("p/A//m"), other);
  EXPECT_EQ(f.scope.Get("p/A//m"), f.method);
  // Removal has to hold against lazy loading too: the next Get must not bring the library's p/A
  // back, and a second removal finds nothing to remove.
  clone.UnsafeRemoveLocal("p/A");
  EXPECT_EQ(clone.Get("p/A"), nullptr);
  EXPECT_EQ(f.scope.Get("p/A"), f.a);
  EXPECT_EQ(RaisedText([&] { clone.UnsafeRemoveLocal("p/A"); }), "node \"p/A\" does not in current scope level");
  // After the removal the name is free in the clone and may even be bound to another declaration.
  clone.Add("p/A", f.b);
  EXPECT_EQ(clone.Get("p/A"), f.b);

  // A library name or package path is bound in the level as before.
  EXPECT_EQ(RaisedText([&] { f.scope.Add("p/A//m", other); }), "node \"p/A//m\" already defined in current scope level");
  // The dependency level is the current level of this scope, so a package path counts as taken
  // there.
  EXPECT_EQ(RaisedText([&] { f.scope.Add("p", Pkg("p")); }), "node \"p\" already defined in current scope level");
  f.scope.AddIfNotExists("p/A//count", other);
  EXPECT_EQ(f.scope.Get("p/A//count"), f.field);

  // Packages added to the clone stay in the clone.
  auto q = Pkg("q");
  auto c = Struct("q/C");
  q->Declarations.push_back(c);
  SymbolTable table;
  table["q"] = q;
  clone.AddDependency(table);
  EXPECT_EQ(clone.Get("q/C"), c);
  EXPECT_EQ(f.scope.Get("q"), nullptr);
  EXPECT_EQ(f.scope.Get("q/C"), nullptr);
  // Removing a package path hides its declarations; binding it again shows them.
  clone.UnsafeRemoveLocal("q");
  EXPECT_EQ(clone.Get("q/C"), nullptr);
  clone.AddDependency(table);
  EXPECT_EQ(clone.Get("q/C"), c);
}

TEST(Scope, ClonesOnSeveralThreadsLoadOneLibrary) {
  // Packages of many declarations, loaded by clones on several threads at
  // once, each walking the names in its own order.
  constexpr int kPackages = 4, kTypes = 60, kThreads = 6;
  Scope scope = NewScopeWithOverloadedFunctions();
  // No level was pushed yet, so the dependency level is index 0, and the global level pushed
  // further down becomes index 1.
  scope.MarkDependency();
  SymbolTable table;
  std::vector<std::string> names;
  std::map<std::string, NodePtr> expected;
  for (int p = 0; p < kPackages; ++p) {
    std::string path = "lib/p" + std::to_string(p);
    auto pkg = table.CreatePackageIfNotExists(path);
    for (int t = 0; t < kTypes; ++t) {
      auto type = Struct(path + "/T" + std::to_string(t));
      // The trailing "!" is the mangled form without parameters. It puts the method into the
      // overload index, and the threads recognise methods by it.
      auto method = Func(type->Name + "//m!", Ref(type->Name));
      type->Declarations.push_back(method);
      pkg->Declarations.push_back(type);
      // Each type yields two names, so 4 packages of 60 types give 480 names.
      for (const NodePtr& n : {NodePtr(type), NodePtr(method)}) {
        std::string name = std::dynamic_pointer_cast<Declaration>(n)->DeclarationName();
        names.push_back(name);
        expected[name] = n;
      }
    }
  }
  scope.AddDependency(table);
  scope.Push();
  scope.MarkGlobal();

  std::vector<Scope> clones;
  // All clones exist before the first thread starts. The vector no longer grows, so the references
  // the threads take into it stay valid.
  for (int i = 0; i < kThreads; ++i) clones.push_back(scope.Clone());
  // One counter for each thread, allocated up front, so no two threads write the same element.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop changes it while threads run. The rest is
    // captured by reference and outlives the joins.
    threads.emplace_back([&, i] {
      Scope& mine = clones[static_cast<size_t>(i)];
      // With 480 names, the first step of threads 0, 1 and 2 looks up index 0, 479 and 240.
      // Threads 3 to 5 repeat these orders, so each order also races against itself.
      for (size_t k = 0; k < names.size(); ++k) {
        // Forwards, backwards, or from the middle.
        size_t j = i % 3 == 0 ? k : i % 3 == 1 ? names.size() - 1 - k : (k + names.size() / 2) % names.size();
        const std::string& name = names[j];
        // The map is shared by the threads, so it is read with at(), which cannot insert as
        // operator[] would.
        if (mine.Get(name) != expected.at(name)) ++wrong[static_cast<size_t>(i)];
        if (name.back() == '!') {
          const auto& overloads = mine.GetFunctionsWithoutMangling(name.substr(0, name.size() - 1));
          if (overloads.size() != 1 || overloads[0] != expected.at(name)) ++wrong[static_cast<size_t>(i)];
        }
        // The same name is added in each round, which works because Pop discards the level that
        // held it.
        mine.Push();
        mine.Add("local", expected.at(name));
        mine.Pop();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  // 60 types and 60 methods make 120 for each package. A declaration bound twice by racing
  // threads, or missed, would change the count.
  for (const auto& [path, pkg] : table) EXPECT_EQ(LibraryDeclarationsBound(pkg), 2u * kTypes) << path;
  // The original scope did no lookups before this one and sees what its clones loaded.
  EXPECT_EQ(scope.Get(names.back()), expected[names.back()]);
}

TEST(Scope, AddDeclarationsBindsPackagesAndMembers) {
  auto s = Struct("p/S");
  s->Declarations = NodeList<Declaration>{Var("p/S//x", Int32()), Var("p/S//y", Int32(), ModifierStatic)};
  auto pkg = Pkg("p");
  pkg->Declarations.push_back(s);
  SymbolTable table;
  table["p"] = pkg;
  Scope scope = NewScope();
  // This scope has no dependency level, and AddDeclarations needs none.
  scope.AddDeclarations(table);
  EXPECT_EQ(scope.Get("p"), pkg);
  EXPECT_EQ(scope.Get("p/S"), s);
  EXPECT_NE(scope.Get("p/S//y"), nullptr);
  EXPECT_EQ(scope.Get("p/S//x"), nullptr);  // non-static fields are not bound
  EXPECT_TRUE(scope.GetType("p/S").ok());
  // p/S//y is bound, but to a variable, so the error differs from that of a name with no binding
  // at all.
  EXPECT_TRUE(errors::ContainsError(scope.GetType("p/S//y").err, errors::ErrNotAType));
  EXPECT_TRUE(errors::ContainsError(scope.GetType("nope").err, errors::ErrUnknownType));
}

}  // namespace
}  // namespace quillmark::model::ast
