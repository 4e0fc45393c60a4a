// The model bodies of the native library methods.
#include "language/java/symbol/loading/natives.h"

#include <functional>
#include <utility>
#include <vector>

#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/types.h"

namespace quillmark::language::java::symbol {

namespace {

using mast::ExpressionPtr;
using mast::TypePtr;

// Refers to the class by name alone; nothing here looks the name up or checks that such a class is
// declared.
TypePtr pointerTo(std::string name) {
  auto reference = std::make_shared<mast::TypeReference>();
  reference->Name = std::move(name);
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = std::move(reference);
  return pointer;
}

std::shared_ptr<mast::Variable> variable(std::string name, TypePtr type) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  return v;
}

// The field "value" of the object named by name ("this.value").
ExpressionPtr valueOf(std::string name) {
  // The name has to be that of a receiver or parameter whose class has a field "value". For "this"
  // it relies on makeFunction giving the receiver exactly that name.
  auto s = std::make_shared<mast::ExpressionSelect>();
  s->Element = mast::NewIdentifier(std::move(name));
  s->Selector = "value";
  return s;
}

mast::StatementPtr returns(ExpressionPtr e) {
  auto r = std::make_shared<mast::StatementReturn>();
  r->Returns.push_back(std::move(e));
  return r;
}

ExpressionPtr convert(ExpressionPtr x, TypePtr type) {
  auto c = std::make_shared<mast::ExpressionConvert>();
  c->X = std::move(x);
  c->Type = std::move(type);
  return c;
}

ExpressionPtr cast(ExpressionPtr x, TypePtr type) {
  auto c = std::make_shared<mast::ExpressionCast>();
  c->X = std::move(x);
  c->Type = std::move(type);
  return c;
}

// Shared by the searches for a character and for a string, which differ only in what they search
// for. The offset is the identifier "fromIndex", so a native using this helper must have a
// parameter of that name. The cast gives the result the int32 that both entries declare.
ExpressionPtr indexOf(ExpressionPtr search) {
  auto i = std::make_shared<mast::ExpressionIndexOf>();
  i->Element = valueOf("this");
  i->Search = std::move(search);
  i->Offset = mast::NewIdentifier("fromIndex");
  return cast(i, mast::TypeInteger32);
}

// One native: receiver type (empty: none), parameters, result type (null:
// none) and the one statement of its body.
struct Native {
  std::string receiver;
  // In the order of the Java signature. The bodies refer to parameters by these names as plain
  // text, so a name changed here must be changed in the body too.
  std::vector<std::pair<std::string, TypePtr>> parameters;
  TypePtr result;
  // A factory and not a finished statement: each call builds new nodes, so the functions of
  // natives() and the blocks of nativeBody share no statement.
  std::function<mast::StatementPtr()> body;
};

// Turns a table entry into a function whose body is a block with exactly one statement. The types
// are shared with the table, while the variables and the statement are new.
mast::FunctionPtr makeFunction(const std::string& name, const Native& n) {
  auto f = std::make_shared<mast::Function>();
  f->Name = name;
  if (!n.receiver.empty()) f->Receiver = variable("this", pointerTo(n.receiver));
  for (const auto& [parameter, type] : n.parameters) f->Parameters.push_back(variable(parameter, type));
  // The result variable has no name, as the bodies return their value directly. With a null result
  // the list of returns stays empty.
  if (n.result != nullptr) f->Returns.push_back(variable("", n.result));
  f->Body = std::make_shared<mast::StatementBlock>();
  f->Body->List.push_back(n.body());
  return f;
}

// The one source for both natives() and nativeBody, keyed by class and method name without
// mangling. Overloads of a native therefore cannot have entries of their own.
const std::map<std::string, Native>& table() {
  using Op = mast::ExpressionBinaryOperatorKind;
  // Built on the first call and kept for the rest of the run; C++ makes this initialization happen
  // once even with several threads.
  static const std::map<std::string, Native> natives = [] {
    const TypePtr string = mast::TypeString32WithUCS2;
    const TypePtr character = mast::TypeCharacterUnsigned16;
    const TypePtr boolean = mast::TypeBoolean;
    const TypePtr int32 = mast::TypeInteger32;
    // The outer lambda may capture by reference because it runs only while the table is built. The
    // inner one is stored in the entry and outlives these locals, so it takes copies of the
    // parameter name and the type.
    auto toString = [&](const char* parameter, TypePtr type) {
      std::string p = parameter;
      return Native{"", {{p, type}}, string, [p, string] { return returns(convert(mast::NewIdentifier(p), string)); }};
    };
    const std::string stringClass = "java/lang/String";
    // The characters 0 to 127 but those between the two bounds given.
    auto asciiWithout = [&](const char* bounds) {
      // Two ranges written as pairs of first and last character, the bounds included. "`{" gives 0
      // to 96 and 123 to 127, which leaves out a to z (97 to 122); "@[" gives 0 to 64 and 91 to
      // 127, which leaves out A to Z (65 to 90). The braces build the string from four characters,
      // so the leading '\0' is kept and does not end it.
      const std::string ranges{'\0', bounds[0], bounds[1], '\x7f'};
      return Native{stringClass, {}, boolean, [ranges] {
                      return returns(mast::NewBinary(Op::CharactersWithin, valueOf("this"),
                                                     mast::NewLiteral(ranges, mast::TypeString32WithUCS2)));
                    }};
    };
    return std::map<std::string, Native>{
        {"java/lang/Byte//toPrimitiveString", toString("b", mast::TypeInteger8)},
        {"java/lang/Character//toPrimitiveString", toString("c", character)},
        {"java/lang/Integer//toPrimitiveString", toString("i", int32)},
        {"java/lang/Long//toPrimitiveString", toString("l", mast::TypeInteger64)},
        {"java/lang/Short//toPrimitiveString", toString("s", mast::TypeInteger16)},
        {"java/lang/String//nativeCharAt",
         {stringClass,
          {{"index", int32}},
          character,
          [character] {
            // The index goes in as it comes, with no range check in this body. The cast gives the
            // element the 16-bit character type declared as the result.
            auto i = std::make_shared<mast::ExpressionIndex>();
            i->Element = valueOf("this");
            i->Index = mast::NewIdentifier("index");
            return returns(cast(i, character));
          }}},
        {"java/lang/String//nativeEndsWith",
         {stringClass,
          {{"suffix", string}},
          boolean,
          [] { return returns(mast::NewBinary(Op::HasSuffix, valueOf("this"), mast::NewIdentifier("suffix"))); }}},
        // Whether the text is ASCII without lower-case (upper-case) letters:
        // the case conversions leave such a text as it is.
        {"java/lang/String//nativeIsAsciiWithoutLowerCase", asciiWithout("`{")},
        {"java/lang/String//nativeIsAsciiWithoutUpperCase", asciiWithout("@[")},
        {"java/lang/String//nativeIndexOfCharacter",
         {stringClass,
          {{"ch", character}, {"fromIndex", int32}},
          int32,
          [] { return returns(indexOf(mast::NewIdentifier("ch"))); }}},
        {"java/lang/String//nativeIndexOfString",
         {stringClass,
          {{"str", pointerTo(stringClass)}, {"fromIndex", int32}},
          int32,
          [] { return returns(indexOf(valueOf("str"))); }}},
        {"java/lang/String//nativeReplace",
         {stringClass,
          {{"oldChar", character}, {"newChar", character}},
          string,
          [] {
            auto r = std::make_shared<mast::ExpressionReplace>();
            r->Element = valueOf("this");
            r->Old = mast::NewIdentifier("oldChar");
            r->New = mast::NewIdentifier("newChar");
            // A literal holds its value as text, so the int32 -1 is written as a string.
            auto count = std::make_shared<mast::Literal>();
            count->Type = mast::TypeInteger32;
            count->Value = "-1";
            r->Count = count;
            return returns(r);
          }}},
        {"java/lang/String//nativeStartsWith",
         {stringClass,
          {{"prefix", string}},
          boolean,
          [] { return returns(mast::NewBinary(Op::HasPrefix, valueOf("this"), mast::NewIdentifier("prefix"))); }}},
        {"java/lang/String//nativeSubstring",
         {stringClass,
          {{"beginIndex", int32}, {"endIndex", int32}},
          string,
          [] {
            // Both bounds go into the slice unchanged; their range and order are not checked in
            // this body.
            auto s = std::make_shared<mast::ExpressionSlice>();
            s->Element = valueOf("this");
            s->Begin = mast::NewIdentifier("beginIndex");
            s->End = mast::NewIdentifier("endIndex");
            return returns(s);
          }}},
        {"java/lang/Quillmark//evaluatePartialPath",
         {"", {}, nullptr, [] { return mast::StatementPtr(std::make_shared<mast::ExpressionPartialPath>()); }}},
        {"java/lang/Quillmark//unsupported",
         {"", {}, nullptr, [] { return mast::StatementPtr(std::make_shared<mast::Unsupported>()); }}},
        {"java/lang/Quillmark//unsupportedObject",
         // The value of a library constant the declarations do not know: the
         // path ends as unsupported, never with a null Java would not have.
         {"",
          {},
          pointerTo("java/lang/Object"),
          [] { return mast::StatementPtr(std::make_shared<mast::Unsupported>()); }}},
        {"quillmark/Quillmark//nativeAssume",
         {"",
          {{"condition", boolean}},
          nullptr,
          [] {
            // The condition becomes a statement of its own and the method returns nothing;
            // nativeAssertTrue differs only in the kind of statement.
            auto a = std::make_shared<mast::StatementAssume>();
            a->Condition = mast::NewIdentifier("condition");
            return mast::StatementPtr(a);
          }}},
        {"quillmark/Quillmark//nativeAssertTrue",
         {"",
          {{"condition", boolean}},
          nullptr,
          [] {
            auto a = std::make_shared<mast::StatementAssert>();
            a->Condition = mast::NewIdentifier("condition");
            return mast::StatementPtr(a);
          }}},
    };
  }();
  return natives;
}

}  // namespace

// Makes every function of the table once and hands out the same map on each call, so all callers
// share these function nodes. Use nativeBody where a block of one's own is needed.
const std::map<std::string, mast::FunctionPtr>& natives() {
  static const std::map<std::string, mast::FunctionPtr> functions = [] {
    std::map<std::string, mast::FunctionPtr> out;
    for (const auto& [name, native] : table()) out[name] = makeFunction(name, native);
    return out;
  }();
  return functions;
}

// Gives a new block on each call, never null and never empty. Only the name is looked at, not the
// parameters or the receiver.
mast::StatementBlockPtr nativeBody(std::string_view qualifiedName) {
  auto block = std::make_shared<mast::StatementBlock>();
  // This local hides the function natives() and holds the table's entries, not finished functions.
  const auto& natives = table();
  // The keys carry no mangling, so a mangled name has to be split before the lookup can match.
  auto it = natives.find(mast::SplitMangledName(qualifiedName));
  if (it == natives.end()) {
    // A native that the table does not know still gets a body, one that marks the call as
    // unsupported, so callers need no case for a missing entry.
    block->List.push_back(std::make_shared<mast::Unsupported>());
  } else {
    block->List.push_back(it->second.body());
  }
  return block;
}

}  // namespace quillmark::language::java::symbol
