// One explored path of the analysed function: its interpretation stack, its
// variables in single-assignment form, its constraints, inputs and expected
// outputs, coverage and the bookkeeping of the SMT-LIB encoding.
//
// Interpretation never recurses through the model: a handler looks at the top
// frame (PathItem), does one step and returns the frame to continue with. A
// branch that can go both ways is explored by cloning the path; clone and
// source are equal at that moment and independent afterwards.
//
// Forks are frequent, so a clone costs O(frames + scope levels), whatever the
// number of constraints, variables or covered nodes:
// * the frame chain from entryPoint is copied (handlers change frames in
//   place);
// * constraints, goals, registered types and SSA counters are persistent
//   containers shared with the clone (base/persistent.h); each side only
//   adds its own cells;
// * the coverage list is shared and only ever prepended to;
// * scope levels and data-access levels are copy-on-write;
// * small tables (parameters, problems, stash, flows, loop states) are copied.
//
// Broken invariants of the stack discipline (popping the last, global or
// dependency level, a negative recursion depth, an empty flow stack, a
// question about the innermost function of an empty call stack) raise an
// internal failure, which the engine's worker reports as "recovered panic".
// A path belongs to one thread at a time.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/persistent.h"
#include "base/result.h"
#include "model/analyze.h"
#include "model/ast/engine_kinds.h"
#include "model/ast/flow/data_access.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/smtlib/term.h"
#include "symbolicexecution/metrics/path.h"
#include "symbolicexecution/node_coverage.h"
#include "symbolicexecution/optimize.h"
#include "symbolicexecution/parameters.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;

// The answer of every node handler: how interpretation goes on.
enum flowKind : int {
  flowKindNext = 0,
  flowKindReturning = 1,
  flowKindBreaking = 2,
  flowKindContinue = 3,
  flowKindFallthrough = 4,
  flowKindThrowing = 5,
  // Ends the worker's handling of the path for now (closed, or queued again).
  flowKindExit = 6,
};

// The side decided in advance for the branch at which a path resumes.
enum PathAssumption : int8_t {
  PathAssumptionNone = 0,
  PathAssumptionTrue = 1,
  PathAssumptionFalse = 2,
};

// How far a node's handler has got; each handler numbers its own phases.
using PathItemPhase = uint32_t;

struct PathItem;
using PathItemPtr = std::shared_ptr<PathItem>;

// One frame of the interpretation stack. Handlers change Phase, Index and
// Results in place; a clone of the path copies the frames.
struct PathItem {
  ast::NodePtr Node;
  PathItemPhase Phase = 0;
  // Position among the node's children (statement, argument, clause).
  int64_t Index = 0;
  // The frame below; null for the bottom frame.
  PathItemPtr Parent;
  // Values delivered by finished children, in order of delivery.
  std::vector<ast::ExpressionPtr> Results;
  // A call of a method that returns its receiver, made on a part of an
  // object: the object itself, which is what the call gives back.
  ast::ExpressionPtr ReturnedObject;

  // A copy of this frame and of every frame below it (same nodes, new
  // Results lists holding the same expressions).
  [[nodiscard]] PathItemPtr Clone() const;
};

// A fresh frame for child n below parent; parent keeps its phase and index.
[[nodiscard]] PathItemPtr childFrame(const PathItemPtr& parent, const ast::NodePtr& n);
// A new frame for child n below parent; parent moves on to phase with Index 0.
[[nodiscard]] PathItemPtr nextFlowNode(const PathItemPtr& parent, const ast::NodePtr& n, PathItemPhase phase);
// item.Phase = next, item.Index = 0.
void setNextPathItemPhase(PathItem& item, PathItemPhase next);
// Index + 1; once it equals count, Phase = next and Index = 0.
void setNextFlexiblePathItemPhase(PathItem& item, int64_t count, PathItemPhase next);

// An entry of a path's coverage list, newest first. Items are never changed
// after creation and are shared by every path forked after them.
struct PathCoverageItem {
  ast::NodePtr Node;
  std::shared_ptr<const PathCoverageItem> Parent;
  NodeCoverage Coverage = NodeCoverageFullyCovered;

  PathCoverageItem(ast::NodePtr node, std::shared_ptr<const PathCoverageItem> parent, NodeCoverage coverage)
      : Node(std::move(node)), Parent(std::move(parent)), Coverage(coverage) {}
  PathCoverageItem(const PathCoverageItem&) = delete;
  PathCoverageItem& operator=(const PathCoverageItem&) = delete;
  // Releases a long chain in a loop rather than one stack frame per item.
  ~PathCoverageItem();
};
using PathCoverageItemPtr = std::shared_ptr<const PathCoverageItem>;

// The progress of one loop run by the simple-loop shortcut.
struct simpleLoopState {
  ast::ExpressionPtr Array;
  // Iterations still to run under the committed count; -1: none committed.
  int64_t RemainingIterations = -1;
  // Iterations committed so far on this path.
  int64_t TotalIterations = 0;
  // The committed count is the array's length, which the path fixed: the
  // loop cannot run longer.
  bool FixedLength = false;
};

using AnalyzeProblemPtr = std::shared_ptr<model::AnalyzeProblem>;

// A flow held back at a try statement until its catch check and finally
// block have run. It belongs to the try frame that held it back, named by the
// try node and the number of frames below that frame: frame copies made at
// forks (and by handlers that rebuild a frame chain) keep both, while a frame
// pointer would not survive them.
struct deferredFlow {
  flowKind kind = flowKindNext;
  // The values a held-back return carries on to the call that receives them.
  std::vector<ast::ExpressionPtr> results;
  ast::NodePtr tryNode;
  size_t tryDepth = 0;

  bool operator==(const deferredFlow&) const = default;
};

// Outcomes a path holds for the scheduler (defined with it).
struct PathClaims;

// The number of frames below item (0 for the bottom frame).
[[nodiscard]] size_t frameDepth(const PathItem& item);

class Path {
 public:
  // --- Interpretation state ---
  // Where interpretation resumes when the path is taken from the scheduler.
  PathItemPtr entryPoint;
  // Decided side of the branch at entryPoint; the handler resets it.
  PathAssumption assumption = PathAssumptionNone;
  bool symbolAssumptionViolated = false;
  bool isNondeterministic = false;
  // Set when a branch was taken without a feasibility check because the path
  // ends right after it without another question to the solver, so that the
  // path's model query answers for it: closes the branch when its check finds
  // it infeasible. Clones do not inherit it.
  std::function<base::ErrorPtr(Path&)> uncheckedBranch;
  // Set when the path took the side of a fork whose other side is
  // infeasible, so it is as feasible as before the fork: with forced sides
  // unchecked, its next check takes that for the answer. Clones do not
  // inherit it.
  bool forcedSide = false;
  // The condition the path's fixed values decided last, without a fork or
  // a constraint: the branch or loop it decides asks the solver nothing,
  // since the path is as feasible as before. Cleared at every fork.
  ast::NodePtr decidedCondition;
  // The loop whose running iteration the path's fixed values let in (its
  // condition decided without a fork), until that iteration starts.
  ast::NodePtr decidedLoopIteration;
  // Flows held back at try statements (a stack).
  std::vector<deferredFlow> deferredFlows;
  // Per frame of the call stack: whether the frame runs on the analysed
  // object (its receiver is that object or a part of it), where calls on
  // the receiver follow the object's class (quillmarkExecution::objectClass).
  std::vector<bool> objectFrames;
  // Per frame of the call stack: where the frame runs on an object under
  // construction (the constructor chain a creation starts, and methods it
  // calls on its receiver), the object's class, which `new` named exactly,
  // and the object's pointer; null elsewhere.
  struct Constructed {
    model::ast::TypeStructPtr objectClass;
    model::ast::ExpressionPtr object;
    // The record of the creation's own constructor where this one is of a
    // constructor it runs through this(...); null there.
    std::shared_ptr<const Constructed> origin;
  };
  std::vector<std::shared_ptr<const Constructed>> constructedFrames;
  // Per frame of the call stack: where the frame is a method run on a part of
  // an object (an inherited method, this.@P…, or a method called on the
  // receiver of such a frame), the place of that part in the caller. The receiver holds the part by value; every field
  // write into it is written into the place at the same step, so the two never part.
  struct PartReceiver {
    std::string receiver;            // the frame's receiver name
    std::vector<std::string> parts;  // the "@" parts (and fields) from the root to the part
    std::string root;                // the root variable's base name
    int level = 0;                   // the scope level that binds the root
    // The binding of the caller's frame when the root is that frame's own
    // receiver (a method called on a part's receiver): written in turn.
    std::shared_ptr<const PartReceiver> outer;
    // The receiver's name was marked in sharedObjects when the call began:
    // a mark of another frame's variable of that name, which the call keeps
    // off its own receiver and gives back when it returns.
    bool receiverMarked = false;
    // The marks (Path::sharedObjects) of the part's places as they were
    // before the receiver copied the part: the copy ends with the frame,
    // so they are given back when it returns.
    std::vector<std::pair<std::string, bool>> marks;
    // The binding whose root holds the whole object the receiver is a part
    // of, going out through the callers' bindings while theirs are "@"
    // parts too: a binding through a field holds that field's object, which
    // is whole. Null where this binding itself goes through a field.
    [[nodiscard]] const PartReceiver* WholeObject() const;
  };
  std::vector<std::shared_ptr<const PartReceiver>> partFrames;

  // --- Inputs, outputs, findings, coverage ---
  Parameters parameters;
  std::vector<AnalyzeProblemPtr> problems;
  // The node at which each problem arose (keyed by the problem; never iterated).
  std::map<AnalyzeProblemPtr, ast::NodePtr> problemOrigin;
  // Newest entry of the coverage list (null: nothing covered yet).
  PathCoverageItemPtr coverage;
  // The newest coverage entry the scheduler had seen when the path was last
  // queued: the entries above it are what the path covered since.
  PathCoverageItemPtr scheduledCoverage;
  // The outcomes the scheduler counts as this path's to show (see
  // FitnessHeuristic); a clone starts without any (but one made while a
  // loop's condition is decided shares its parent's), and they are given
  // back when the last path holding them ends.
  std::shared_ptr<PathClaims> claims;
  // The path holds a case conversion of a text it does not fix (the side of
  // toUpperCase/toLowerCase where the text changes). Its queries tie the two
  // texts character by character, which the solver answers slowly; the
  // scheduler gives such paths every fourth turn (see PriorityQueue).
  bool convertsTextCase = false;

  // --- Symbol environment ---
  ast::Scope scope;
  ast::flow::DataAccess dataAccess;
  // Named data that other parts of the engine keep on the path; values are
  // shared by clones ("initializedGlobals": a shared map from global name to
  // SSA name; "ensuredDistinctKeysForMaps": a shared set of base names).
  std::map<std::string, std::any> stash;
  metrics::Path metrics;

  // --- SMT-LIB encoding state ---
  // Set while an enumeration sort is made; suppresses goals. Not cloned.
  bool hasEnum = false;
  // A string replace was encoded: the query needs the replace helpers.
  bool hasReplaceConstraint = false;
  // A text's case conversion was encoded: the query needs its functions.
  bool hasTextCaseConstraint = false;
  // Conditions that the path's final query asserts besides its own, set only
  // while the solving tries a test with them (solve.cpp). Not cloned.
  std::vector<model::ast::ExpressionPtr> queryRequirements;
  // Whether the final query gives the results and the exception the array
  // lengths of values the code made (ArrayLengths::AsMade), and its answer
  // may hold arrays longer than an input's: set only while the solving tries
  // a test for a language whose tests write such arrays compactly
  // (solve.cpp). Not cloned.
  bool resultsAsMade = false;
  // A value holding dynamic array elements was stored into a new place from
  // somewhere else than a plain array variable (a field, an element, a slice,
  // a struct value). The place holds a copy where the program shares the
  // elements, so a later element write on this path would be seen by one side
  // only: the assignment refuses it as unsupported.
  bool sharedArrayCopied = false;
  // Dynamic array variables (by base name) whose value this path made itself
  // (made, appended, a literal) and that no other value has mentioned since:
  // an element write into one of them is no write into a shared array. A
  // name maps to false once it is no longer such an array.
  base::PersistentMap<std::string, bool> freshArrays;
  // The same for fields of memory objects ("@m_3.data": the object's base
  // name and the field): the field was given an array the path made itself,
  // and no value has taken that array since (an element read or its length
  // take none, nor the object's next version, which keeps it in its place).
  // An element write through such a field is no write into a shared array.
  base::PersistentMap<std::string, bool> freshFieldArrays;
  // Dynamic array versions (by full name) whose value was read out of a
  // field of an object that a reference names (root.f, root.@P.f): the
  // program holds one array under both names. An element write into such a
  // version is written into the field at the same step
  // (quillmarkExecution::addAssignment), so the two never part; the new
  // version keeps the place. A place is known by its key (root base name,
  // scope level and fields); a write that gives the field another array
  // makes the next generation of the key, and versions of an older one are
  // no longer the field's array.
  struct ArrayPlace {
    std::string root;
    int level = 0;
    std::vector<std::string> fields;
    uint64_t generation = 0;
    [[nodiscard]] std::string Key() const;
  };
  base::PersistentMap<std::string, std::shared_ptr<const ArrayPlace>> arrayPlaces;
  base::PersistentMap<std::string, uint64_t> arrayPlaceGenerations;
  // Per place key and generation, the variable (base name and scope level)
  // that holds its array: one live name only, since a second name would not
  // see the writes through the first. Another variable reading the field
  // while the holder still names the array makes a copy, as any other read
  // out of a field does.
  base::PersistentMap<std::string, std::pair<std::string, int>> arrayPlaceHolders;
  // The field names of every such place (true once one was made): a write
  // into a field of that name that is not the place itself may change the
  // array behind another name's back, so it falls back to sharedArrayCopied.
  base::PersistentMap<std::string, bool> arrayPlaceFields;
  // Objects (values a pointer points to, Java objects among them) are held by
  // value in fields, elements and plain variables: a second name made from
  // such a place holds a copy where the program shares one object. The places
  // a copy was taken from or stored into map to true: memory objects and
  // variables by base name, fields as "." and their name, elements as "[]".
  // A later write through one of them is refused as unsupported, since only
  // one of the copies would see it.
  base::PersistentMap<std::string, bool> sharedObjects;
  // Single-assignment versions (by their full name) whose value this path
  // made as an address (a new object, a field write through a pointer) or
  // copied from such a version, or held not nil by a condition the path
  // took (NoteNotNil): they can never be nil on this path, so a nil
  // dereference check of them needs no solver.
  base::PersistentMap<std::string, bool> neverNilVersions;
  // Integral single-assignment versions (by their full name) whose value the
  // path fixed to one number: a literal, or arithmetic and casts of such
  // numbers, wrapped to the version's type.
  base::PersistentMap<std::string, __int128> constantVersions;
  // The same for boolean versions and fields ("<version>.<field>") whose
  // value the path fixed (ConstantCondition): a branch on them is decided
  // without a fork or a question.
  base::PersistentMap<std::string, bool> constantBooleans;
  // Integral single-assignment versions (by their full name) with numbers
  // the solver showed they cannot take on the path (the cases of a switch
  // no value the path allows reaches): an equality with one of them is
  // false. Constraints only narrow a path, so this holds for its clones too.
  base::PersistentMap<std::string, std::shared_ptr<const std::vector<__int128>>> excludedValues;
  // The least and greatest value an integral expression can take.
  struct IntegerBounds {
    __int128 lowest = 0;
    __int128 highest = 0;
  };
  // Every value an integral type of 1 to 64 bits holds.
  [[nodiscard]] static IntegerBounds RangeOfType(const model::ast::TypePrimitive& t);
  // Index temporaries (by their full name) whose expression bounded them
  // narrower than their type (see BoundsOfInteger): a read of a table the
  // path fixed at such an index is encoded as a choice among those elements.
  base::PersistentMap<std::string, IntegerBounds> boundedVersions;
  // Texts and arrays the path fixed, by single-assignment version and by
  // "<version>.<field>" for the fields of a memory object's version: a
  // literal text of plain ASCII, a new array of a fixed length, and copies
  // and element writes of such values. Null: none (a version declared again
  // without one).
  struct ConstantContents {
    __int128 length = 0;
    // The elements' numbers (none where not fixed); empty when no element
    // is known or the array is too long to follow.
    std::vector<std::optional<__int128>> elements;
    // For an array of texts or of objects: the value each element holds
    // where the path fixed it (a text literal, or the version of an object
    // the path made, such as a string literal's object, which is never
    // nil), null where not; empty when no element is known.
    std::vector<ast::ExpressionPtr> values;
  };
  base::PersistentMap<std::string, std::shared_ptr<const ConstantContents>> constantContents;
  // Texts the path made as the case conversion of another text, by version
  // and by "<version>.<field>" as constantContents keeps them (copies
  // included): the direction and the text converted. The conversion maps
  // each character by itself and keeps the length, so a read of one
  // character or of a part of such a text is encoded on the text converted
  // (see smtlib_access.cpp). No source: none (a version declared again).
  struct TextConversion {
    bool upper = false;
    ast::ExpressionPtr source;
  };
  base::PersistentMap<std::string, TextConversion> textConversions;
  // The bounds the path's conditions put on the length of a text or an
  // array (by the name constantContents would keep it under), lowest then
  // highest: where they meet, the length is fixed in constantContents.
  base::PersistentMap<std::string, std::pair<__int128, __int128>> lengthBounds;
  // The characters (by code) that a search for one character looks for in
  // a condition of the path (indexOf('W') > -1, or its negation, or a search
  // for a text of that one character): where a fixed text that starts with
  // one of them is searched for, the query also says that its first
  // character is found there (see the encoding of searches).
  base::PersistentMap<std::string, bool> searchedCharacters;
  // Arrays made with the length of another value (new char[s.length()]),
  // by known-value name: the name of the value whose length they share.
  base::PersistentMap<std::string, std::string> sameLengths;
  // A length less a fixed number: the name whose length it is (as
  // lengthBounds keeps it) and the number (zero or negative, so that no
  // value of the form can wrap).
  struct LengthOffset {
    std::string name;
    __int128 offset = 0;
  };
  // Versions that hold a length or a length less a number (n := len(s), the
  // usual "int n = s.length()", or "int last = s.length() - 1"), by the name
  // they are known under. A condition on such a length itself bounds that
  // length, and the length's bounds are the version's (moved by the
  // number). An empty name: the version held one once and was declared
  // again.
  base::PersistentMap<std::string, LengthOffset> lengthVersions;
  // Versions and fields ("<version>.<field>") that hold the very value of an
  // earlier version or field, by the name under which the path first knew
  // it: a copy, a field read, a field a field write kept. A field of an
  // object reached through them is looked up under that name, so a table an
  // object was given stays known when it is read back through a part or
  // another version of the object. Recorded only where both sides have one
  // type; the name itself: none (a version declared again).
  base::PersistentMap<std::string, std::string> sameValues;
  // The divisor each zero-checked temporary ("@t_div_<n>") holds, by its
  // name: a product of a quotient and its own divisor is told by it.
  base::PersistentMap<std::string, ast::ExpressionPtr> divisorSources;
  // Single-assignment versions of an interface type (by their full name)
  // whose value this path made from an object of a class, or copied from
  // such a version: that object's value, of the class's pointer type.
  base::PersistentMap<std::string, ast::ExpressionPtr> interfaceOrigins;
  // Memory objects (by base name, "@m_<n>") this path made as new objects of
  // a class: the object is of that class exactly for its whole life (a
  // field write rebuilds it as its own class), so a call on it runs what
  // that class resolves.
  base::PersistentMap<std::string, bool> exactObjects;
  // Single-assignment versions of a class pointer type (by their full name)
  // that hold such an object as a copy (an upcast of it, or a copy of such a
  // version): the memory object's base name.
  base::PersistentMap<std::string, std::string> madeObjectOrigins;
  // Single-assignment versions of a class pointer type (by their full name)
  // that hold a part of an object (x.@P, the receiver of a method running on
  // a part) or copy such a version: a part is of its class itself, so a
  // read through such a version needs no case per subclass, and a write no
  // class question.
  base::PersistentMap<std::string, bool> partVersions;
  // Last memory address handed out by the encoding. Not cloned.
  uint64_t memoryObjectCount = 0;
  // Everything the path asserts, in order of addition (persistent: shared
  // with clones, each side appends its own).
  base::PersistentList<ast::NodePtr> constraints;
  // The constraints as they stood when the solver last found them
  // satisfiable together (cloned): a check of what was added since needs
  // only the constraints that share a variable with it.
  base::PersistentList<ast::NodePtr> satisfiableConstraints;
  // Soft goals for the solver, in order of addition.
  base::PersistentList<OptimizationItem> optimizations;
  // SMT-LIB type identifiers of the registered types, and the types in
  // registration order (dependencies first).
  base::PersistentMap<std::string, bool> types;
  base::PersistentList<ast::TypePtr> typesSorted;
  // Versions made so far per base name.
  base::PersistentMap<std::string, uint64_t> ssaCount;
  // Map sorts, by type identifier, whose exists-key helper the query defines.
  std::map<std::string, std::shared_ptr<ast::TypeMap>> requiresExistsKey;
  // Types, by identifier, whose made-value-constraints function the query
  // being encoded calls (see ArrayLengths); emptied when a query's
  // constraints are encoded. Not cloned.
  std::map<std::string, ast::TypePtr> asMadeConstraintTypes;
  // Whether a type's constraints bound array lengths, by type identifier
  // (smtLibv2TypeBoundsArrayLengths).
  std::map<std::string, bool> typeBoundsArrayLengths;
  // Per loop statement (keyed by the node), the simple-loop progress.
  std::map<ast::NodePtr, simpleLoopState> simpleLoopStates;

  explicit Path(ast::Scope s);
  Path(Path&&) = default;
  Path& operator=(Path&&) = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  // Whether the solver found every constraint of the path satisfiable
  // together at its last check: none was added since. A fork of such a path
  // whose one side is infeasible leaves the other side exactly as feasible.
  [[nodiscard]] bool KnownFeasible() const { return constraints.SharesWith(satisfiableConstraints); }

  // "0x…": the identity of the path in debug lines.
  [[nodiscard]] std::string ID() const;

  // An independent path, equal to this one but for assumption (None),
  // hasEnum (false) and memoryObjectCount (0).
  [[nodiscard]] std::unique_ptr<Path> Clone();

  // --- Levels and calls (scope and data access move together) ---
  void Push();
  void Pop();
  // Enters f; the activation that would make f's count reach
  // ExecutionMaxRecursionDepth is refused with a warning problem (the pushes
  // stay).
  [[nodiscard]] base::ErrorPtr Call(const ast::FunctionPtr& f);
  // Leaves the innermost function; ErrEmptyStack (internal error) with an
  // empty call stack, and then nothing changes.
  [[nodiscard]] base::ErrorPtr Return();
  // Whether the innermost function on the call stack is an initializer / a
  // static initializer; raise with an empty call stack.
  [[nodiscard]] bool InInitializer() const;
  [[nodiscard]] bool InStaticInitializer() const;

  // --- Coverage ---
  void Cover(const ast::NodePtr& n, NodeCoverage c);
  // How many coverage entries name target with the true outcome.
  [[nodiscard]] uint64_t nodeCoverageCount(const ast::NodePtr& target) const;

  // --- Data access (nil checks) ---
  [[nodiscard]] base::ErrorPtr ReadAccess(const ast::NodePtr& n);
  [[nodiscard]] base::ErrorPtr WriteAccess(const ast::NodePtr& n);
  [[nodiscard]] base::Result<bool> NeedsNilDereferenceCheck(const ast::NodePtr& n);
  // Whether e is an address taken on this path or a version that holds one
  // (neverNilVersions): its nil check can only fail on no input.
  [[nodiscard]] bool IsNeverNil(const ast::ExpressionPtr& e) const;
  // The one value an integral expression of at most 64 bits has on this
  // path (literals, constantVersions, "+", "-", "*", "&", "|", "^" and integral casts of
  // them, wrapped to their type); none when it is not fixed or not known.
  [[nodiscard]] std::optional<__int128> ConstantInteger(const ast::ExpressionPtr& e);
  // Bounds that hold every value an integral expression of at most 64 bits
  // takes on this path, found from its form alone: fixed numbers, masks with
  // a non-negative number ("&"), shifts by a fixed count, casts, sums,
  // differences and products of bounded operands that stay inside their
  // type, and the versions of boundedVersions. Anything else may take every
  // value of its type; none for other types.
  [[nodiscard]] std::optional<IntegerBounds> BoundsOfInteger(const ast::ExpressionPtr& e);
  // The bounds of a length less a number (see lengthOffset) from
  // lengthBounds, within its type (a length is never negative); none for
  // anything else.
  [[nodiscard]] std::optional<IntegerBounds> lengthBoundsOf(const ast::ExpressionPtr& e);
  // The one value a condition has on this path: boolean literals, "!",
  // "&&", "||", comparisons of integers ConstantInteger knows, equalities
  // of a version with one of its excludedValues, and those
  // ComparisonByBounds decides; none otherwise.
  [[nodiscard]] std::optional<bool> ConstantCondition(const ast::ExpressionPtr& e);
  // The value a condition has because the path already holds it or its
  // negation: a constraint (or a conjunct of one) that is the condition
  // itself, its negation "!c", or, for operands that are no floating-point
  // numbers, the complementary comparison of the same operands ("a < b"
  // against "a >= b"). Versions never change, so such a condition has one
  // outcome on the path and its clones. None otherwise.
  [[nodiscard]] std::optional<bool> HeldCondition(const ast::ExpressionPtr& e);
  // The value of the comparison x op y of integers of one signedness where
  // a side holds a length (len(s), or a length plus or minus something),
  // when the bounds of the two sides (BoundsOfInteger, which knows the
  // lengths' lengthBounds) do not overlap the wrong way; none otherwise.
  // "index >= len(s)" inside a loop that went on while "i < len(s)" is
  // decided so, as is the bounds check of the element read that follows.
  [[nodiscard]] std::optional<bool> ComparisonByBounds(ast::ExpressionBinaryOperatorKind op,
                                                       const ast::ExpressionPtr& x, const ast::ExpressionPtr& y);
  // The value an element read x[i] holds where the path fixed that element
  // of x (ConstantContents::values) at an index ConstantInteger fixes: a
  // text literal or the version of an object that is never nil. With t,
  // only a value of exactly that type. Null otherwise.
  [[nodiscard]] ast::ExpressionPtr FixedElement(const ast::ExpressionPtr& e, const ast::TypePtr& t = nullptr);
  // The text or array e holds on this path, as far as the path fixed it
  // (see constantContents); null otherwise.
  [[nodiscard]] std::shared_ptr<const ConstantContents> ConstantContentsOf(const ast::ExpressionPtr& e);
  // The case conversion e holds on this path (the conversion itself, or a
  // version or field that textConversions knows, also through sameValues);
  // none otherwise.
  [[nodiscard]] std::optional<TextConversion> TextConversionOf(const ast::ExpressionPtr& e) const;
  // Records what value fixes of the version name (and, for a memory object
  // made from a literal of a class, of its fields: their contents, and
  // whether they hold an object the path made, which is never nil).
  void NoteKnownParts(const std::string& name, const ast::ExpressionPtr& value, const ast::TypePtr& type = nullptr);
  // Narrows lengthBounds by a condition the path takes: a comparison (or
  // its negation) of a length with a number the path fixed. A loop over an
  // input's characters learns its length at the exit, and every later loop
  // over it or a copy of its length (toCharArray, append) runs without a
  // fork or a question.
  void NoteLengthBound(const ast::NodePtr& condition);
  // Records in searchedCharacters the single characters the searches within
  // a condition the path takes look for.
  void NoteSearchedCharacters(const ast::NodePtr& condition);
  // Records in neverNilVersions the version a condition the path takes holds
  // not nil ("!is_nil(v)", "v != nil" of a version or a reference to one): a
  // version never changes, so every later nil check of it on this path and
  // its clones is decided without a fork or a question.
  void NoteNotNil(const ast::NodePtr& condition);
  // The length e holds, less a number: len(x) (through a cast to a type as
  // wide), a version of lengthVersions, and such a value less a number
  // (the offsets down to -2^30); none otherwise.
  [[nodiscard]] std::optional<LengthOffset> lengthOffset(const ast::ExpressionPtr& e);
  // The name whose length e holds itself (lengthOffset with no offset).
  [[nodiscard]] std::optional<std::string> measuredName(const ast::ExpressionPtr& e);
  // The name whose length bounds stand for name's length (sameLengths).
  [[nodiscard]] std::string lengthName(const std::string& name) const;
  // For a new array made with the length of a value, that value's
  // lengthName; none otherwise.
  [[nodiscard]] std::optional<std::string> madeAsLongAs(const ast::ExpressionPtr& value);
  // The name under which the path knows what e holds (see sameValues): a
  // version, or a field of one; none for other expressions.
  [[nodiscard]] std::optional<std::string> KnownValueName(const ast::ExpressionPtr& e) const;

 private:
  [[nodiscard]] std::optional<std::string> partTowards(const ast::ExpressionPtr& x, const ast::TypePtr& target) const;
  // The value an array of texts or objects keeps known for an element v
  // of elementType that is made or written (see ConstantContents::values);
  // null for anything else: a null, an input, a value computed.
  [[nodiscard]] ast::ExpressionPtr fixedElementValue(const ast::ExpressionPtr& v, const ast::TypePtr& elementType);

 public:
  // --- Held-back flows ---
  void pushFlow(deferredFlow flow);
  // Raises "Must not pop from empty flow stack" when empty.
  [[nodiscard]] deferredFlow popFlow();
  // Removes every flow that the try frame item held back and returns them,
  // oldest first; flows of other frames stay where they are.
  [[nodiscard]] std::vector<deferredFlow> popFlowsOfFrame(const PathItem& item);

  // --- SSA names (variables.cpp) ---
  // The next version of name ("name_<n>"); with registerAlias, reads and
  // writes of that version count for name in the data-access record.
  [[nodiscard]] std::string newSSAVariableName(const std::string& name, bool registerAlias);
  // The newest version of name (the caller knows it has one).
  [[nodiscard]] uint64_t currentSSAIndexForName(const std::string& name) const;
  // Whether any version of name was made on this path.
  [[nodiscard]] bool Defined(const std::string& name) const;

  // --- Variables ---
  ast::VariablePtr AddVariableInScope(const std::string& name, const ast::TypePtr& typ, bool inGlobalScope);
  ast::VariablePtr AddVariable(const std::string& name, const ast::TypePtr& typ);
  ast::VariablePtr AddGlobalVariable(const std::string& name, const ast::TypePtr& typ);
  // A new version of an existing variable, of its type.
  ast::VariablePtr SetVariable(const std::string& name);
  // The variable bound under name (a reference gives a variable of its
  // Name); raises ErrUnknownVariable / ErrNotAVariable.
  [[nodiscard]] ast::VariablePtr Variable(const std::string& name);
  // The current version of name: a Variable, or a VariableReference whose
  // Reference is the current version of what it denotes.
  [[nodiscard]] base::Result<ast::ExpressionPtr> Get(const std::string& name);
  // The name under which the query knows the value name denotes now.
  [[nodiscard]] base::Result<std::string> FormulaVariableName(const std::string& name);

  // --- Temporaries ---
  // A new temporary "@t_<name>_<n>" ("@t_<n>" for an empty name) of the
  // value's expression type, bound in the innermost level and assigned the
  // value.
  [[nodiscard]] base::Result<ast::VariablePtr> AddTemporary(const std::string& name, const ast::ExpressionPtr& value);
  // The name AddTemporary would make, without binding anything.
  [[nodiscard]] std::string AddTemporaryVariableName(const std::string& name);
  // An auxiliary solver variable of the encoding: the atom of
  // AddTemporaryVariableName(name).
  [[nodiscard]] model::smtlib::TermPtr smtLibv2Temporary(const std::string& name);
  // A temporary of the given type, named from this path's SSA counter (so
  // never twice the same on a path, also when the level that bound an
  // earlier one is gone), bound in the innermost level, with the declaration
  // statement of its value (none: no value). Nothing is added to the
  // constraints; the caller decides. Mocked calls name their argument and
  // result variables this way.
  struct Temporary {
    ast::VariablePtr variable;
    std::shared_ptr<ast::StatementDeclaration> declaration;
  };
  [[nodiscard]] Temporary AddTemporaryWithTypeAndValue(const std::string& name, const ast::TypePtr& typ,
                                                       const ast::ExpressionPtr& value);

  // --- Memory objects and references ---
  // A new memory object "@m_<i>" in level 0 holding value (may be null).
  [[nodiscard]] std::shared_ptr<ast::VariableReference> MemoryCreate(const ast::TypePtr& typ,
                                                                     const ast::ExpressionPtr& value);
  // v's program variable now denotes the variable bound under `variable`.
  void Reference(const ast::VariablePtr& v, const std::string& variable);
  // v's program variable now denotes what r denotes.
  void ReferenceOfReference(const ast::VariablePtr& v, const ast::VariableReference& r);
  // A write through r: a new version of what r denotes.
  [[nodiscard]] std::shared_ptr<ast::VariableReference> ReferenceSet(const ast::VariableReference& r);
  // The current version of what r denotes.
  [[nodiscard]] ast::VariablePtr ReferenceResolve(const ast::VariableReference& r);

  // --- Constraints, goals, types ---
  void AddConstraint(const ast::NodePtr& c);
  // Drops the newest constraint; raises when there is none.
  void PopConstraint();
  void addOptimization(OptimizationItem o);
  // Drops the newest goal; raises when there is none.
  void popOptimization();
  // Registers typ and every type it depends on for the query.
  [[nodiscard]] base::ErrorPtr AddType(const ast::TypePtr& typ);
  void addUserDefinedTypeDirectly(const ast::TypePtr& typ);
  void addMapThatRequiresExistsKey(const std::shared_ptr<ast::TypeMap>& m);

 private:
  // The entry under a program variable's base name in the innermost level
  // that has one (raises "node %q not found" when none).
  void replaceEntry(const std::string& baseName, const ast::NodePtr& node);
  // Checks a reference's level index (raises ErrUnknownScopeLevel).
  [[nodiscard]] int checkedLevel(int64_t index) const;
};

// A path in the initial state on the analysis scope (no entryPoint yet).
[[nodiscard]] std::unique_ptr<Path> NewPath(ast::Scope scope);

// A VariableReference becomes an identifier of its Reference; any other node
// is returned unchanged.
[[nodiscard]] ast::NodePtr resolveVariableReference(const ast::NodePtr& n);

// SSA names: "<name>_<version>". Malformed names raise an internal failure
// carrying ErrInvalidEncodingForData and the name.
[[nodiscard]] std::string ssaVariableName(const std::string& name, uint64_t version);
[[nodiscard]] std::pair<std::string, uint64_t> nameAndIndexOfSSAVariableName(const std::string& ssaName);
[[nodiscard]] std::string nameOfSSAVariableName(const std::string& ssaName);
[[nodiscard]] uint64_t indexOfSSAVariableName(const std::string& ssaName);

// A copy of expression with the types of composite literals and variables
// fully resolved (aliases followed), so that it no longer depends on names
// bound only in the current scope. Memory references are returned unchanged.
[[nodiscard]] base::Result<ast::ExpressionPtr> resolveAllReferencesInExpression(ast::Scope& scope,
                                                                                const ast::ExpressionPtr& expression);

// Notes on the path that a value of type typ is stored into a new place (a
// variable, a field, an element): when it holds dynamic array elements and is
// not freshly made, the place and the value's origin share those elements,
// which single-assignment versions cannot follow, so later element writes on
// the path are refused.
void noteArrayCopy(Path& path, const ast::TypePtr& typ, const ast::ExpressionPtr& value);
// The field a dynamic array value was read out of, when it is a field of an
// object a reference names (reference.f); null otherwise.
[[nodiscard]] std::shared_ptr<const Path::ArrayPlace> arrayPlaceOf(Path& path, const ast::ExpressionPtr& value);
// Whether e names a dynamic array variable that the path made itself and
// shares with nothing (Path::freshArrays).
[[nodiscard]] bool isUnsharedArray(const Path& path, const ast::ExpressionPtr& e);
// The key of Path::freshFieldArrays for a field of a memory object that a
// reference names (reference.f); empty for any other expression.
[[nodiscard]] std::string freshFieldArrayKey(const ast::ExpressionPtr& e);
// Whether e is such a field and holds an array the path made itself that
// nothing else holds (Path::freshFieldArrays).
[[nodiscard]] bool isUnsharedFieldArray(Path& path, const ast::ExpressionPtr& e);
// Notes that the field target (reference.f) is given value: a made array
// makes it unshared, the field's own array with an element written keeps
// it as it was, anything else ends it.
void noteFieldArrayValue(Path& path, const ast::ExpressionPtr& target, const ast::ExpressionPtr& value);

// Notes on the path that a value of type typ is stored into the place named
// by destination (a key of Path::sharedObjects): when it holds objects and
// is no fresh one, the value's places and the destination share them from now
// on. A fresh value clears the destination again.
void noteObjectCopy(Path& path, const ast::TypePtr& typ, const ast::ExpressionPtr& value,
                    const std::string& destination);
// The key of Path::sharedObjects for the place through which a write into
// the object that object denotes goes; empty when the place is unknown.
[[nodiscard]] std::string sharedObjectPlace(const ast::ExpressionPtr& object);

// Binds a variable version to a value as a declaration constraint (no value:
// unconstrained); references and dynamic arrays are shared instead.
[[nodiscard]] base::ErrorPtr addAssignmentToVariable(Path& path, const ast::VariablePtr& variable,
                                                     const ast::ExpressionPtr& value);

// A call's result that names a dynamic array by a variable of the callee (a
// level the return has just removed binds it: a local that took the array
// out of a field, or a second name of one) would leave the callee's name
// with the caller, where it is unknown or, worse, another variable's name.
// Such a result is taken over by a new variable of the caller's innermost
// level ("@r_<n>"), which stays the field's array or a fresh one as the
// callee's variable was; the taken-over result names it. Any other result
// comes back as it is.
[[nodiscard]] base::Result<ast::ExpressionPtr> takeOverReturnedArray(Path& path, const ast::ExpressionPtr& result);

}  // namespace quillmark::symbolicexecution
