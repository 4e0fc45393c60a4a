// The class Serializer of partial-test programs as a syntax tree. It writes
// every value through reflection and never hands a nested value back to
// Gson's own adapters, so that the JSON follows the program model's view of
// a class: one "@" member per superclass part, then the declared instance
// fields. Whatever it cannot write faithfully (a field it may not read, an
// unknown enum constant, a cycle) ends the program without a result line.
#include <utility>

#include "language/java/partialtest/partialtest.h"

namespace quillmark::language::java::partialtest {
namespace {

using namespace ast;  // NOLINT: the syntax-tree records are the vocabulary here

// Builds the syntax tree of a Java class whose methods recurse into each other. The generated
// serialize settles null and leaf values first (booleans, characters, numbers, strings, enums),
// then records obj in path and writes an array or an object. An object is written by calling
// serialize again on the same obj with its superclass, then serializeFields, which calls serialize
// for each non-null field value. All these calls share the set path, and a call takes out only
// what it put in. The small helpers at the top each build one kind of node or statement, and the
// later functions nest them in the shape of the Java text.
ExpressionPtr name(std::string n) { return Generator::Identifier(std::move(n)); }

// A null scope gives an unqualified call, which is how the generated methods call serialize and
// serializeFields on their own instance.
ExpressionPtr call(ExpressionPtr scope, std::string method, std::vector<ExpressionPtr> arguments) {
  return Generator::MethodCall(std::move(scope), Generator::SimpleName(std::move(method)), {}, std::move(arguments));
}

ExpressionPtr field(ExpressionPtr scope, std::string n) {
  auto e = std::make_shared<FieldAccessExpr>();
  e->Scope = std::move(scope);
  e->Name = Generator::SimpleName(std::move(n));
  return e;
}

std::shared_ptr<ClassOrInterfaceType> type(std::string n, std::vector<TypePtr> arguments = {}) {
  return Generator::ClassOrInterface(std::move(n), std::move(arguments));
}

TypePtr primitive(PrimitiveTypePrimitive p) {
  auto t = std::make_shared<PrimitiveType>();
  t->Type = p;
  return t;
}

ExpressionPtr create(std::shared_ptr<ClassOrInterfaceType> t, std::vector<ExpressionPtr> arguments = {}) {
  return Generator::ObjectCreation(nullptr, {}, std::move(t), std::move(arguments));
}

ExpressionPtr binary(BinaryExprOperator op, ExpressionPtr left, ExpressionPtr right) {
  auto e = std::make_shared<BinaryExpr>();
  e->Operator = op;
  e->Left = std::move(left);
  e->Right = std::move(right);
  return e;
}

ExpressionPtr equals(ExpressionPtr left, ExpressionPtr right) {
  return binary(BinaryExprOperator::Equals, std::move(left), std::move(right));
}

ExpressionPtr unary(UnaryExprOperator op, ExpressionPtr operand) {
  auto e = std::make_shared<UnaryExpr>();
  e->Operator = op;
  e->Expression = std::move(operand);
  return e;
}

ExpressionPtr cast(TypePtr t, ExpressionPtr e) {
  auto c = std::make_shared<CastExpr>();
  c->Type = std::move(t);
  c->Expression = std::move(e);
  return c;
}

ExpressionPtr classLiteral(std::string n) { return Generator::ClassExpr(type(std::move(n))); }

// Takes the plain text and escapes it here, so callers must not pass text that is already escaped.
ExpressionPtr text(std::string s) { return Generator::StringLiteral(StringLiteralEscape(s)); }

// Serves local variables, the for loop's counter and the variable of a for-each loop; the last has
// no initial value and passes a null initializer.
std::shared_ptr<VariableDeclarationExpr> declaration(TypePtr t, std::string n, ExpressionPtr initializer) {
  auto d = std::make_shared<VariableDeclarator>();
  d->Type = std::move(t);
  d->Name = Generator::SimpleName(std::move(n));
  d->Initializer = std::move(initializer);
  auto e = std::make_shared<VariableDeclarationExpr>();
  e->Variables.push_back(std::move(d));
  return e;
}

StatementPtr declare(TypePtr t, std::string n, ExpressionPtr initializer) {
  return Generator::WrapExpressionToStatement(declaration(std::move(t), std::move(n), std::move(initializer)));
}

StatementPtr statement(ExpressionPtr e) { return Generator::WrapExpressionToStatement(std::move(e)); }

StatementPtr assign(std::string target, ExpressionPtr value) {
  auto e = std::make_shared<AssignExpr>();
  e->Operator = AssignExprOperator::Assign;
  e->Target = name(std::move(target));
  e->Value = std::move(value);
  return statement(e);
}

std::shared_ptr<BlockStmt> block(std::vector<StatementPtr> statements) {
  auto b = std::make_shared<BlockStmt>();
  b->Statements = std::move(statements);
  return b;
}

StatementPtr returns(ExpressionPtr e) {
  auto r = std::make_shared<ReturnStmt>();
  r->Expression = std::move(e);
  return r;
}

// An empty otherwise leaves ElseStmt unset, so the statement has no else branch rather than an
// empty one.
StatementPtr when(ExpressionPtr condition, std::vector<StatementPtr> then, std::vector<StatementPtr> otherwise = {}) {
  auto s = std::make_shared<IfStmt>();
  s->Condition = std::move(condition);
  s->ThenStmt = block(std::move(then));
  if (!otherwise.empty()) s->ElseStmt = block(std::move(otherwise));
  return s;
}

// To the Java compiler System.exit is an ordinary call that returns, so code after it still counts
// as reachable: a method using it needs a return on its remaining paths, and variables read later
// need a value.
StatementPtr exitProgram() { return statement(call(name("System"), "exit", {Generator::IntegerLiteral("1")})); }

std::shared_ptr<Parameter> parameter(TypePtr t, std::string n) {
  auto p = std::make_shared<Parameter>();
  p->Type = std::move(t);
  p->Name = Generator::SimpleName(std::move(n));
  return p;
}

std::shared_ptr<Modifier> modifier(ModifierKeyword k) {
  auto m = std::make_shared<Modifier>();
  m->Keyword = k;
  return m;
}

ExpressionPtr jsonNull() { return field(name("JsonNull"), "INSTANCE"); }

// The objects and arrays on the path from the result to the value being
// written, by identity: reaching one of them again is a cycle.
std::shared_ptr<FieldDeclaration> pathField() {
  auto d = std::make_shared<FieldDeclaration>();
  d->Modifiers = {modifier(ModifierKeyword::Private), modifier(ModifierKeyword::Final)};
  auto v = std::make_shared<VariableDeclarator>();
  v->Type = type("java.util.Set", {type("Object")});
  v->Name = Generator::SimpleName("path");
  // Identity matters here: a plain hash set would call the equals and hashCode of the objects
  // being written, and two distinct but equal objects, one inside the other, would pass for a
  // cycle.
  v->Initializer = call(name("java.util.Collections"), "newSetFromMap",
                        {create(type("java.util.IdentityHashMap", {type("Object"), type("Boolean")}))});
  d->Variables.push_back(std::move(v));
  return d;
}

// The elements of the array obj, each written with its own runtime class.
std::vector<StatementPtr> arrayStatements() {
  auto loop = std::make_shared<ForStmt>();
  loop->Initialization = {declaration(primitive(PrimitiveTypePrimitive::Integer), "i", Generator::IntegerLiteral("0"))};
  // Array.getLength and Array.get take primitive arrays as well as object arrays, and get boxes a
  // primitive element. For an int[] holding 1 and 2, each element arrives as an Integer and is
  // written as a number, so one loop covers every array type.
  loop->Compare = binary(BinaryExprOperator::Less, name("i"), call(name("Array"), "getLength", {name("obj")}));
  loop->Update = {unary(UnaryExprOperator::PostfixIncrement, name("i"))};
  loop->Body = block({
      declare(type("Object"), "element", call(name("Array"), "get", {name("obj"), name("i")})),
      when(equals(name("element"), Generator::Null()), {statement(call(name("array"), "add", {jsonNull()}))},
           {statement(call(name("array"), "add",
                           {call(nullptr, "serialize",
                                 {name("element"), call(name("element"), "getClass", {}), name("context")})}))}),
  });
  return {
      declare(type("JsonArray"), "array", create(type("JsonArray"))),
      loop,
      returns(name("array")),
  };
}

// An object: its superclass part under "@" and the superclass's name, then
// its declared fields.
std::vector<StatementPtr> objectStatements() {
  // For a superclass a.b.C, toString gives "class a.b.C", replaceFirst makes it "@a.b.C" and
  // replace makes it "@a/b/C". replaceFirst reads its first argument as a regular expression,
  // while replace takes the dot literally; swapping them would change the result. As "@" cannot
  // occur in a Java identifier, this key never collides with a field name.
  auto superName = call(call(call(name("superclass"), "toString", {}), "replaceFirst", {text("class "), text("@")}),
                        "replace", {text("."), text("/")});
  // For C extends B extends A, the call for C nests B's part, which in turn nests A's; Object's
  // own part is left out. A field that B and C both declare under one name keeps both values, as
  // each part is a JSON object of its own. The fields go into the copy handed to serializeFields,
  // and that copy is the result.
  return {
      declare(type("JsonObject"), "serialized", create(type("JsonObject"))),
      declare(type("Class"), "superclass", call(name("clazz"), "getSuperclass", {})),
      when(binary(BinaryExprOperator::And,
                  binary(BinaryExprOperator::And,
                         binary(BinaryExprOperator::NotEquals, name("clazz"), classLiteral("Object")),
                         binary(BinaryExprOperator::NotEquals, name("superclass"), Generator::Null())),
                  binary(BinaryExprOperator::NotEquals, name("superclass"), classLiteral("Object"))),
           {statement(
               call(name("serialized"), "add",
                    {superName, call(nullptr, "serialize", {name("obj"), name("superclass"), name("context")})}))}),
      returns(call(nullptr, "serializeFields",
                   {name("obj"), call(name("clazz"), "getDeclaredFields", {}), call(name("serialized"), "deepCopy", {}),
                    name("context")})),
  };
}

// Public because it implements an interface method. typeOfObject selects which class's view of obj
// is written: the runtime class for a value, a superclass for one part of it.
std::shared_ptr<MethodDeclaration> serializeMethod() {
  auto m = std::make_shared<MethodDeclaration>();
  m->Modifiers = {modifier(ModifierKeyword::Public)};
  m->Type = type("JsonElement");
  m->Name = Generator::SimpleName("serialize");
  m->Parameters = {parameter(type("Object"), "obj"), parameter(type("Type"), "typeOfObject"),
                   parameter(type("JsonSerializationContext"), "context")};

  // A Type that is not a Class, such as a parameterized type, has no fields to list, so clazz then
  // stays the runtime class.
  auto isClass = std::make_shared<InstanceOfExpr>();
  isClass->Expression = name("typeOfObject");
  isClass->Type = type("Class");
  // Matches the wrapper and its primitive class, for example Boolean.class and Boolean.TYPE, since
  // typeOfObject may be either while obj itself is boxed.
  auto either = [](std::string boxed) {
    return binary(BinaryExprOperator::Or, equals(name("clazz"), classLiteral(boxed)),
                  equals(name("clazz"), field(name(boxed), "TYPE")));
  };
  // JsonPrimitive's constructors take Boolean, Number, String or Character, and obj has the static
  // type Object, so the cast picks the constructor. An empty castTo is for a value that already
  // has a fitting static type, such as the result of String.valueOf.
  auto primitiveJson = [](std::string castTo, ExpressionPtr value) {
    return returns(create(type("JsonPrimitive"), {castTo.empty() ? std::move(value) : cast(type(castTo), value)}));
  };

  // Writes the constant's name() and not its toString(), which an enum may override. The loop
  // returns at the match, so the exit placed after it is reached only when no constant equals obj.
  auto enumLoop = std::make_shared<ForEachStmt>();
  enumLoop->Variable = declaration(type("Object"), "constant", nullptr);
  enumLoop->Iterable = call(name("clazz"), "getEnumConstants", {});
  enumLoop->Body = block(
      {when(call(name("constant"), "equals", {name("obj")}),
            {returns(create(type("JsonPrimitive"), {call(cast(type("Enum"), name("constant")), "name", {})}))})});

  // The array branch returns from inside its if, so the object statements after it run only for
  // non-arrays. Both share one try, so path is restored whichever way the value is written.
  std::vector<StatementPtr> tryBody = {when(call(name("clazz"), "isArray", {}), arrayStatements())};
  for (auto& s : objectStatements()) tryBody.push_back(std::move(s));
  auto guarded = std::make_shared<TryStmt>();
  guarded->TryBlock = block(std::move(tryBody));
  // The nested call for a superclass part finds obj already in path, gets entered as false and
  // must leave it there, because the outer call still has fields to write. Removing obj at the end
  // also allows repeats that are no cycle: an array holding the same object twice writes it twice.
  guarded->FinallyBlock = block({when(name("entered"), {statement(call(name("path"), "remove", {name("obj")}))})});

  // The order of the checks carries meaning. Null comes before getClass, which would throw on it.
  // Boolean and Character come before the number check, because their primitive classes also
  // answer isPrimitive and the cast to Number would fail. Leaf values return before path.add,
  // which stands outside the try: added earlier, they would stay in path and a second use of the
  // same String object would look like a cycle.
  m->Body = block({
      when(equals(name("obj"), Generator::Null()), {returns(jsonNull())}),
      declare(type("Class"), "clazz", call(name("obj"), "getClass", {})),
      when(isClass, {assign("clazz", cast(type("Class"), name("typeOfObject")))}),
      when(either("Boolean"), {primitiveJson("Boolean", name("obj"))}),
      when(either("Character"), {primitiveJson("", call(name("String"), "valueOf", {name("obj")}))}),
      when(binary(BinaryExprOperator::Or, call(classLiteral("Number"), "isAssignableFrom", {name("clazz")}),
                  call(name("clazz"), "isPrimitive", {})),
           {primitiveJson("Number", name("obj"))}),
      when(equals(name("clazz"), classLiteral("String")), {primitiveJson("String", name("obj"))}),
      when(call(name("clazz"), "isEnum", {}), {enumLoop, exitProgram()}),
      // A value met again on its own path (written with its runtime class,
      // not as the superclass part of itself) is a cycle.
      declare(primitive(PrimitiveTypePrimitive::Boolean), "entered", call(name("path"), "add", {name("obj")})),
      when(binary(BinaryExprOperator::And, unary(UnaryExprOperator::LogicalComplement, name("entered")),
                  equals(name("clazz"), call(name("obj"), "getClass", {}))),
           {exitProgram()}),
      guarded,
  });
  return m;
}

// The declared instance fields of a class part; static fields belong to no
// object and are left out.
std::shared_ptr<MethodDeclaration> serializeFieldsMethod() {
  // Fills the JSON object it is given and returns that same object, so the superclass part already
  // in it is kept.
  auto m = std::make_shared<MethodDeclaration>();
  m->Modifiers = {modifier(ModifierKeyword::Private)};
  m->Type = type("JsonElement");
  m->Name = Generator::SimpleName("serializeFields");
  auto fields = std::make_shared<ArrayType>();
  fields->ComponentType = type("Field");
  m->Parameters = {parameter(type("Object"), "obj"), parameter(fields, "fields"),
                   parameter(type("JsonObject"), "serialized"), parameter(type("JsonSerializationContext"), "context")};

  // The field is read without being made accessible first, so Java's access rules decide whether
  // get succeeds. For a field of primitive type, get returns the boxed value.
  auto read = std::make_shared<TryStmt>();
  read->TryBlock = block({assign("value", call(name("field"), "get", {name("obj")}))});
  // IllegalAccessException is checked, so the generated method would not compile without a catch
  // for it. Each handler ends the program, so no failed read is written as null.
  for (const char* thrown :
       {"IllegalAccessException", "IllegalArgumentException", "NullPointerException", "ExceptionInInitializerError"}) {
    auto c = std::make_shared<CatchClause>();
    c->Parameter = parameter(type(thrown), "e");
    c->Body = block({exitProgram()});
    read->CatchClauses.push_back(std::move(c));
  }
  // This one node is placed in both branches below, so a change made to it in the tree shows in
  // both.
  auto member = call(name("field"), "getName", {});
  auto loop = std::make_shared<ForEachStmt>();
  loop->Variable = declaration(type("Field"), "field", nullptr);
  loop->Iterable = name("fields");
  // Only static fields are filtered; transient and synthetic ones are written too. value starts as
  // null because the compiler assumes a catch block can finish, and would otherwise reject the
  // later read as possibly unassigned. The nested call gets the value's runtime class, not the
  // field's declared type: an Object field holding an Integer is written as a number.
  loop->Body = block({when(
      unary(UnaryExprOperator::LogicalComplement,
            call(name("java.lang.reflect.Modifier"), "isStatic", {call(name("field"), "getModifiers", {})})),
      {
          declare(type("Object"), "value", Generator::Null()),
          read,
          when(
              equals(name("value"), Generator::Null()),
              {statement(call(name("serialized"), "add", {member, jsonNull()}))},
              {statement(call(name("serialized"), "add",
                              {member, call(nullptr, "serialize",
                                            {name("value"), call(name("value"), "getClass", {}), name("context")})}))}),
      })});
  m->Body = block({loop, returns(name("serialized"))});
  return m;
}

}  // namespace

// path is an instance field, so one Serializer object must not write from two threads at once:
// they would see each other's entries and could take a shared object for a cycle.
void generateSerializer(Generator& g) {
  g.AddImport("java.lang", false, true);
  auto c = std::make_shared<ClassOrInterfaceDeclaration>();
  c->Name = Generator::SimpleName("Serializer");
  c->ImplementedTypes.push_back(type("JsonSerializer", {type("Object")}));
  c->Members = {pathField(), serializeMethod(), serializeFieldsMethod()};
  g.AddType(c);
}

}  // namespace quillmark::language::java::partialtest
