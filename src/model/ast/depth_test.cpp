// Trees at and past the nesting limit: every tree service either handles them
// or refuses them clearly, never by overflowing the stack, on the main thread
// and on a std::thread (8 MiB stack), also in the AddressSanitizer build.
#include "model/ast/depth.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "encoding/encoding.h"
#include "model/ast/binary.h"
#include "model/ast/json.h"
#include "model/ast/test_nodes.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Chains of `levels` nodes (the root is level 1) in three shapes: a generic
// expression chain, nested blocks (lists of children), and types that cycle
// through the kinds with comparisons and prints of their own.
NodePtr Chain(const std::string& shape, int levels) {
  if (shape == "unary") {
    ExpressionPtr e = Ident("x");
    for (int i = 1; i < levels; ++i) {
      auto u = std::make_shared<ExpressionUnary>();
      u->Operator = UnOp("-");
      u->X = e;
      e = u;
    }
    return e;
  }
  if (shape == "blocks") {
    auto b = std::make_shared<StatementBlock>();
    for (int i = 1; i < levels; ++i) {
      auto outer = std::make_shared<StatementBlock>();
      outer->List.push_back(b);
      b = outer;
    }
    return b;
  }
  TypePtr t = Int32();
  for (int i = 1; i < levels; ++i) {
    switch (i % 5) {
      case 0: t = Pointer(t); break;
      case 1: t = Array(t, nullptr); break;
      case 2: {
        auto v = std::make_shared<TypeVariadicParameter>();
        v->Type = t;
        t = v;
        break;
      }
      case 3: {
        auto g = std::make_shared<TypeGenericInstance>();
        g->Type = Ref("G");
        g->TypeArguments.push_back(t);
        t = g;
        break;
      }
      default: {
        auto w = std::make_shared<TypeWildcard>();
        w->AncestorOf = t;
        w->DescendantOf = Ref("B");
        t = w;
        break;
      }
    }
  }
  return t;
}

const char* const kShapes[] = {"unary", "blocks", "types"};

bool RaisesTooDeep(const std::function<void()>& fn) { return RaisesWith(fn, errors::ErrMaxNodeDepthExceeded); }

// Whether some value in the error data is the text of the depth limit.
bool ShowsTheLimit(const base::PrettyValue& root) {
  std::vector<const base::PrettyValue*> todo{&root};
  while (!todo.empty()) {
    const base::PrettyValue* v = todo.back();
    todo.pop_back();
    if (v->kind == base::PrettyValue::Kind::String && v->string_value == errors::ErrMaxNodeDepthExceeded->Message()) {
      return true;
    }
    for (const auto& e : v->elements) todo.push_back(&e);
    for (const auto& f : v->fields) todo.push_back(&f.value);
  }
  return false;
}

// withRaises: also check the services that refuse by raising. A raise this
// deep is slow (the internal error prints thousands of stack frames), so the
// thread variant checks them for one shape only.
void ServicesHandleTheLimit(const std::string& shape, bool withRaises) {
  SCOPED_TRACE(shape);
  // At the limit: everything works, and the encodings read back what they wrote.
  NodePtr a = Chain(shape, kMaxNodeDepth);
  NodePtr b = Chain(shape, kMaxNodeDepth);
  int visits[2] = {0, 0};
  for (bool postOrder : {false, true}) {
    EXPECT_EQ(Walk(a, nullptr, postOrder, [&](Scope*, const NodePtr&) -> std::pair<bool, ErrorPtr> {
                ++visits[postOrder];
                return {true, nullptr};
              }),
              nullptr);
  }
  EXPECT_GE(visits[0], kMaxNodeDepth);
  EXPECT_EQ(visits[0], visits[1]);
  EXPECT_EQ(a->Compare(b.get()), 0);
  EXPECT_EQ(CompareNodes(a, b), 0);
  EXPECT_EQ(a->String(), b->String());
  EXPECT_FALSE(ShowsTheLimit(a->ToPretty()));
  auto [text, err] = MarshalJSON(a);
  ASSERT_EQ(err, nullptr) << base::ErrorText(err);
  auto [back, readErr] = UnmarshalJSON(text);
  ASSERT_EQ(readErr, nullptr) << base::ErrorText(readErr);
  EXPECT_EQ(CompareNodes(back, a), 0);
  auto [bytes, encodeErr] = encoding::NewEncoding().EncodeBytes(ToBinaryValue(a));
  ASSERT_EQ(encodeErr, nullptr) << base::ErrorText(encodeErr);
  nlohmann::ordered_json value;
  ASSERT_EQ(encoding::NewEncoding().DecodeBytes(bytes, value), nullptr);
  auto [decoded, decodeErr] = FromBinaryValue(value);
  ASSERT_EQ(decodeErr, nullptr) << base::ErrorText(decodeErr);
  EXPECT_EQ(CompareNodes(decoded, a), 0);

  // Past the limit: clear refusals.
  NodePtr deep = Chain(shape, kMaxNodeDepth + 2);
  NodePtr deep2 = Chain(shape, kMaxNodeDepth + 2);
  ErrorPtr walkErr = Walk(deep, nullptr, false, [](Scope*, const NodePtr&) -> std::pair<bool, ErrorPtr> {
    return {true, nullptr};
  });
  EXPECT_TRUE(errors::ContainsError(walkErr, errors::ErrMaxNodeDepthExceeded));
  EXPECT_TRUE(ShowsTheLimit(deep->ToPretty()));
  EXPECT_TRUE(errors::ContainsError(MarshalJSON(deep).err, errors::ErrMaxNodeDepthExceeded));
  // One level past the limit is refused by everything that counts levels
  // exactly.
  NodePtr over = Chain(shape, kMaxNodeDepth + 1);
  EXPECT_TRUE(errors::ContainsError(MarshalJSON(over).err, errors::ErrMaxNodeDepthExceeded));
  EXPECT_TRUE(ShowsTheLimit(over->ToPretty()));
  if (!withRaises) return;
  EXPECT_TRUE(RaisesTooDeep([&] { (void)deep->Compare(deep2.get()); }));
  EXPECT_TRUE(RaisesTooDeep([&] { (void)deep->String(); }));
  EXPECT_TRUE(RaisesTooDeep([&] { (void)ToBinaryValue(over); }));
}

TEST(DepthTest, ServicesHandleTheLimitOnTheMainThread) {
  for (const char* shape : kShapes) ServicesHandleTheLimit(shape, true);
}

TEST(DepthTest, ServicesHandleTheLimitOnAThread) {
  // A default std::thread has the 8 MiB stack of the engine's workers.
  for (const char* shape : kShapes) {
    std::thread t([shape] { ServicesHandleTheLimit(shape, std::string(shape) == "types"); });
    t.join();
  }
}

}  // namespace
}  // namespace quillmark::model::ast
