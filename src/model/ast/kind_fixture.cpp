// Builds the every-kind fixture of kind_fixture.h.
#include "model/ast/kind_fixture.h"

#include "model/ast/test_nodes.h"

namespace quillmark::model::ast::testing {
namespace {

// Shared by ChildFor and Fill: it numbers child names, picks list states and sets range lines, so
// all of these depend on the order in which fields are visited.
int counter = 0;

location::CompactFileRange RangeOf(int n) {
  uint64_t line = static_cast<uint64_t>(n + 1) << 24;
  return {location::CompactFileLocation((uint64_t{1} << 48) | line | 2),
          location::CompactFileLocation((uint64_t{1} << 48) | line | 9)};
}

// A branch kind must be in the reader's vocabulary. Other texts carry characters that exercise
// escaping, plus one multi-byte UTF-8 character.
std::string TextFor(NodeKind kind, std::string_view field) {
  if (kind == NodeKind::StatementBranch && field == "Kind") return "continue";
  return std::string(field) + "<&>\xe2\x80\xa8";
}

NodePtr Fill(NodeKind kind, int depth);

// Picks a child that fits the slot. A slot for one exact kind goes back through Fill, one level
// deeper.
NodePtr ChildFor(const Field& f, int depth) {
  switch (f.slot) {
    case Slot::Expression:
    case Slot::Statement:
    case Slot::Node: return Ident("e" + std::to_string(++counter));
    case Slot::Type:
    case Slot::TypeNamed: return Ref("T" + std::to_string(++counter));
    case Slot::Declaration: return Var("v" + std::to_string(++counter), Int32());
    case Slot::Kind: return Fill(f.slot_kind, depth + 1);
  }
  return nullptr;
}

NodePtr Fill(NodeKind kind, int depth) {
  NodePtr n = NewNodeOfKind(kind);
  // Nodes at depth 0 and 1 get their fields filled; from depth 2 they stay bare, which ends the
  // recursion for kinds that contain each other. A primitive becomes a complete Int32 instead.
  if (depth > 1) {
    if (kind == NodeKind::TypePrimitive) return Int32();
    return n;
  }
  for (auto& f : FieldsOf(*n)) {
    // Rotates lists through three states: 0 leaves the list absent, 1 makes it empty and 2 adds
    // one child. It advances for every field, so a counter of 5 gives turn 2.
    int turn = counter++ % 3;
    switch (f.type) {
      case FieldType::Text: f.As<std::string>() = TextFor(kind, f.name); break;
      case FieldType::BinaryOperator:
        f.As<ExpressionBinaryOperatorKind>() = ExpressionBinaryOperatorKind::LessOrEqual;
        break;
      case FieldType::UnaryOperator:
        f.As<ExpressionUnaryOperatorKind>() = ExpressionUnaryOperatorKind::Length;
        break;
      case FieldType::PrimitiveKind: f.As<TypePrimitiveKind>() = TypePrimitiveKind::Int; break;
      case FieldType::TextList: f.As<List<std::string>>() = {"a", "b"}; break;
      case FieldType::Modifier: f.As<Modifier>() = Modifier(5); break;
      case FieldType::Bool: f.As<bool>() = true; break;
      case FieldType::Uint8: f.As<uint8_t>() = 32; break;
      // Needs 41 bits, so a cut to 32 bits would show.
      case FieldType::Uint64: f.As<uint64_t>() = uint64_t{1} << 40; break;
      case FieldType::Int64: f.As<int64_t>() = -(int64_t{1} << 40); break;
      case FieldType::Int64List: f.As<List<int64_t>>() = {1, -2}; break;
      case FieldType::Child: (void)f.child->set(f.ptr, ChildFor(f, depth)); break;
      case FieldType::ChildList:
        if (turn == 0) break;  // absent
        f.list->reset(f.ptr, false);
        if (turn == 2) (void)f.list->append(f.ptr, ChildFor(f, depth));
        break;
      case FieldType::EnumeratorMap:
        f.As<EnumeratorMap>() = std::map<std::string, ExpressionPtr>{{"B", Ident("b")}, {"A", nullptr}};
        break;
      case FieldType::DependencyMap:
        f.As<DependencyMap>() = std::map<std::string, std::vector<std::string>>{{"go", {"x", "y"}}, {"java", {}}};
        break;
      case FieldType::FileSet: {
        auto& fs = f.As<location::FileSet>();
        fs.Files = std::vector<std::string>{"a.go"};
        fs.Set = std::map<std::string, int64_t>{{"a.go", 1}};
        break;
      }
      case FieldType::Range:
        // The reader drops the range of these two kinds, so setting one would break the round
        // trip.
        if (kind != NodeKind::Nil && kind != NodeKind::Literal) {
          f.As<location::CompactFileRange>() = RangeOf(counter);
        }
        break;
    }
  }
  return n;
}

}  // namespace

std::vector<NodePtr> NodesOfEveryKind() {
  // Restarting the count gives equal nodes on every call.
  counter = 0;
  std::vector<NodePtr> out;
  for (size_t i = 0; i < kNodeKindCount; ++i) out.push_back(Fill(static_cast<NodeKind>(i), 0));
  return out;
}

}  // namespace quillmark::model::ast::testing
