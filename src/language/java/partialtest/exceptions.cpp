// The uncaught exceptions of the Java core library that a partial-test run
// can end with, and the problem each one becomes: a runtime-exception text of
// the program model, or the model value of a freshly created exception
// object of that class (its JSON), which the test writer turns back into an
// expected exception.
#include <utility>

#include "language/java/partialtest/partialtest.h"
#include "model/ast/builders.h"
#include "model/ast/json.h"
#include "model/ast/types.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::partialtest {
namespace {

namespace mast = model::ast;
namespace errors = model::errors;

std::shared_ptr<mast::ExpressionFieldValue> fieldValue(std::string name, mast::ExpressionPtr value) {
  auto f = std::make_shared<mast::ExpressionFieldValue>();
  f->Field = std::move(name);
  f->Value = std::move(value);
  return f;
}

// &T{values} with T the type reference named name.
mast::ExpressionPtr object(std::string name, mast::Expressions values) {
  auto type = std::make_shared<mast::TypeReference>();
  type->Name = std::move(name);
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->Type = type;
  composite->Values = std::move(values);
  return mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, composite);
}

// Builds a new node on each call, so no two places in a tree share one.
mast::ExpressionPtr javaObject() { return object("java/lang/Object", {}); }

// A string in the form of an object: the java/lang/Object part first, then the text. These are the
// same two keys that parseObject adds around a bare JSON string.
mast::ExpressionPtr javaString(std::string text) {
  return object("java/lang/String",
                {fieldValue("@java/lang/Object", javaObject()),
                 fieldValue("value", mast::NewLiteral(std::move(text), mast::TypeString32WithUCS2))});
}

// A class of the chain and its own fields.
struct ChainLink {
  // Simple class name; exceptionValue puts "java/lang/" in front, so classes of other packages
  // cannot be described.
  std::string name;
  // Fields the class itself declares, in output order. Inherited ones belong to the link of the
  // superclass, and the detail message is passed separately.
  std::vector<std::pair<std::string, mast::ExpressionPtr>> fields;
};

// The value of the first class of chain, whose superclasses follow it;
// java/lang/Throwable closes every chain.
mast::ExpressionPtr exceptionValue(const std::vector<ChainLink>& chain, size_t at, mast::ExpressionPtr detailMessage) {
  // Each call wraps one class around the value of its superclass. For ArithmeticException,
  // RuntimeException, Exception the index runs from 0 to 2, and at 3 the Throwable is built as the
  // innermost object. The detail message travels down to it because Throwable declares that field;
  // a null pointer becomes the model's nil.
  if (at == chain.size()) {
    return object(
        "java/lang/Throwable",
        {fieldValue("@java/lang/Object", javaObject()),
         fieldValue("detailMessage", detailMessage != nullptr ? detailMessage : mast::InSlot(mast::defaultNil))});
  }
  // The last link has no successor in the chain, so its superclass is Throwable.
  const std::string super = at + 1 < chain.size() ? chain[at + 1].name : "Throwable";
  // The superclass part comes first, before the class's own fields. The message can be moved
  // because it is used just once on each level.
  mast::Expressions values = {
      fieldValue("@java/lang/" + super, exceptionValue(chain, at + 1, std::move(detailMessage)))};
  for (const auto& [name, value] : chain[at].fields) values.push_back(fieldValue(name, value));
  return object("java/lang/" + chain[at].name, std::move(values));
}

// The chain lists the thrown class first and then its superclasses, without Throwable.
std::string exceptionJSON(std::vector<ChainLink> chain, mast::ExpressionPtr detailMessage = nullptr) {
  auto text = mast::MarshalJSON(exceptionValue(chain, 0, std::move(detailMessage)));
  // The tree is a few levels deep; the depth limit cannot be reached.
  return text.ok() ? text.value : "";
}

// Builds the rows that parseException tries from top to bottom. The first column continues the
// text "java.lang." of the report. The second is either a fixed runtime-exception text or the JSON
// of an exception object.
std::vector<JavaExceptionAndMessage> buildTable() {
  // Links that several chains have in common. They are copied into each chain, so the rows do not
  // depend on each other.
  const ChainLink runtime{"RuntimeException", {}};
  const ChainLink exception{"Exception", {}};
  const ChainLink reflective{"ReflectiveOperationException", {}};
  const ChainLink illegalArgument{"IllegalArgumentException", {}};
  // For exceptions without a detail message, which is nearly the whole table;
  // TypeNotPresentException calls exceptionJSON directly because it has one.
  auto chain = [](std::vector<ChainLink> links) { return exceptionJSON(std::move(links)); };
  auto nil = [] { return mast::ExpressionPtr(mast::InSlot(mast::defaultNil)); };
  // Needed because a string_view does not convert to std::string implicitly.
  auto text = [](std::string_view s) { return std::string(s); };
  // Special rows stand before general ones. addExact, multiplyExact and subtractExact throw the
  // same message, so their rows read on into the first stack frame to tell the operations apart;
  // if that frame reads differently, the bare ArithmeticException row takes the report.
  // TypeNotPresentException derives its message from the type name, so "typename" appears both in
  // the field and in "Type typename not present". A new row with a message or frame must go above
  // the bare row of its class.
  return {
      {"ArithmeticException: / by zero", text(errors::RuntimeExceptionDivideByZero)},
      {"ArithmeticException: integer overflow\n\tat java.lang.Math.addExact",
       text(errors::RuntimeExceptionOverflowAddition)},
      {"ArithmeticException: integer overflow\n\tat java.lang.Math.multiplyExact",
       text(errors::RuntimeExceptionOverflowMultiplication)},
      {"ArithmeticException: integer overflow\n\tat java.lang.Math.subtractExact",
       text(errors::RuntimeExceptionOverflowSubtraction)},
      {"ArithmeticException: long overflow\n\tat java.lang.Math.addExact",
       text(errors::RuntimeExceptionOverflowAddition)},
      {"ArithmeticException: long overflow\n\tat java.lang.Math.multiplyExact",
       text(errors::RuntimeExceptionOverflowMultiplication)},
      {"ArithmeticException: long overflow\n\tat java.lang.Math.subtractExact",
       text(errors::RuntimeExceptionOverflowSubtraction)},
      {"ArithmeticException", chain({{"ArithmeticException", {}}, runtime, exception})},
      {"ArrayIndexOutOfBoundsException", text(errors::RuntimeExceptionIndexOutOfRange)},
      {"IndexOutOfBoundsException", text(errors::RuntimeExceptionIndexOutOfRange)},
      {"NegativeArraySizeException", text(errors::RuntimeExceptionLengthOutOfRange)},
      {"StringIndexOutOfBoundsException", text(errors::RuntimeExceptionIndexOutOfRange)},
      {"ArrayStoreException", chain({{"ArrayStoreException", {}}, runtime, exception})},
      {"ClassCastException", chain({{"ClassCastException", {}}, runtime, exception})},
      {"ClassNotFoundException", chain({{"ClassNotFoundException", {{"ex", nil()}}}, reflective, exception})},
      {"CloneNotSupportedException", chain({{"CloneNotSupportedException", {}}, exception})},
      {"Exception", chain({exception})},
      {"IllegalAccessException", chain({{"IllegalAccessException", {}}, reflective, exception})},
      {"IllegalArgumentException", chain({illegalArgument, runtime, exception})},
      {"IllegalMonitorStateException", chain({{"IllegalMonitorStateException", {}}, runtime, exception})},
      {"IllegalStateException", chain({{"IllegalStateException", {}}, runtime, exception})},
      {"IllegalThreadStateException",
       chain({{"IllegalThreadStateException", {}}, illegalArgument, runtime, exception})},
      {"InstantiationException", chain({{"InstantiationException", {}}, reflective, exception})},
      {"InterruptedException", chain({{"InterruptedException", {}}, exception})},
      {"NoSuchFieldException", chain({{"NoSuchFieldException", {}}, reflective, exception})},
      {"NoSuchMethodException", chain({{"NoSuchMethodException", {}}, reflective, exception})},
      {"NullPointerException", chain({{"NullPointerException", {}}, runtime, exception})},
      {"NumberFormatException", chain({{"NumberFormatException", {}}, illegalArgument, runtime, exception})},
      {"ReflectiveOperationException", chain({reflective, exception})},
      {"RuntimeException", chain({runtime, exception})},
      {"SecurityException", chain({{"SecurityException", {}}, runtime, exception})},
      {"TypeNotPresentException",
       exceptionJSON({{"TypeNotPresentException", {{"typeName", javaString("typename")}}}, runtime, exception},
                     javaString("Type typename not present"))},
      {"UnsupportedOperationException", chain({{"UnsupportedOperationException", {}}, runtime, exception})},
  };
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the reference stays
// valid. C++ guarantees that concurrent first calls build it once.
const std::vector<JavaExceptionAndMessage>& JavaExceptionMessages() {
  static const std::vector<JavaExceptionAndMessage> table = buildTable();
  return table;
}

}  // namespace quillmark::language::java::partialtest
