// The Java source printer: one switch over the record kinds. A record that
// cannot be printed throws a Failure inside this file; Formatter::Format
// turns it back into the returned error.
#include "language/java/ast/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/pretty.h"
#include "language/java/ast/dump.h"
#include "language/java/ast/names.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

using base::ErrorPtr;
using model::errors::NewInternalError;

struct Failure {
  ErrorPtr err;
};

// Because this does not return, callers can test a pointer, call Fail and use the pointer on the
// next line without an else branch.
[[noreturn]] void Fail(ErrorPtr err) { throw Failure{std::move(err)}; }

// Attaches the node's dump to an error, so a failure shows the record that could not be printed.
base::DataPtr NodeData(const Node& node) { return base::MakeData(base::PrettyValue::String(Dump(node))); }

std::string Join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

// The record of node's kind (the caller has switched on it).
template <class T>
T& Rec(Node& node) {
  return *As<T>(&node);
}

// Walks the tree recursively and appends Java text to the Formatter it refers to. That Formatter
// holds the text and the indentation and must outlive the Printer. The Printer keeps no other
// state, so a second one can be made in the middle of a walk, as SortedTexts does.
class Printer {
 public:
  explicit Printer(Formatter& f) : f_(f) {}

  void Print(Node& node);

  // A required child; an absent one fails.
  template <class T>
  void Print(const std::shared_ptr<T>& child) {
    // Children reach the switch through this overload, so a null one ends the whole print with an
    // error instead of being dereferenced. Optional children must therefore be tested by the
    // caller before Print, as Scope and Declarator do.
    if (child == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
    Print(static_cast<Node&>(*child));
  }

 private:
  // An empty list writes nothing, not even a separator, and a null element fails through Print.
  // Elements keep the order of the list.
  template <class L>
  void List(const L& list, std::string_view separator) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) f_.Write(separator);
      Print(list[i]);
    }
  }

  // Each element printed on its own, sorted by byte value.
  template <class L>
  std::vector<std::string> SortedTexts(const L& list) {
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (const auto& element : list) {
      Formatter own(f_.Indentation());
      Printer(own).Print(element);
      texts.push_back(own.Text());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  // The order in the tree is not kept: types B and A after " implements " come out as " implements
  // A, B". The keyword brings its own blanks on both sides, and an empty list leaves out the
  // keyword too.
  template <class L>
  void SortedTypes(std::string_view keyword, const L& types) {
    if (types.empty()) return;
    f_.Write(keyword);
    f_.Write(Join(SortedTexts(types), ", "));
  }

  // The keywords sorted and followed by a blank; nothing for no modifiers.
  void Modifiers(const ast::Modifiers& modifiers) {
    if (modifiers.empty()) return;
    std::vector<std::string> keywords;
    for (const auto& modifier : modifiers) {
      if (modifier == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
      keywords.emplace_back(String(modifier->Keyword));
    }
    // Sorting makes the output independent of the order in which modifiers were added: public,
    // static, final prints as "final public static ". Only the local copies of the keywords are
    // sorted, so the node keeps its order.
    std::sort(keywords.begin(), keywords.end());
    f_.Write(Join(keywords, " ") + " ");
  }

  // The caller picks the closing text: ">" in a class head, where the next part brings its own
  // blank, and "> " before a method's return type or a constructor's name, which do not.
  void TypeParameters(const std::vector<std::shared_ptr<TypeParameter>>& parameters, std::string_view close) {
    if (parameters.empty()) return;
    f_.Write("<");
    List(parameters, ", ");
    f_.Write(close);
  }

  template <class L>
  void Arguments(const L& arguments) {
    f_.Write("(");
    List(arguments, ", ");
    f_.Write(")");
  }

  // A null scope means an unqualified name and writes nothing. For a Name this recurses through
  // the qualifiers, so the outermost one is written first: qualifier a.b with identifier c gives
  // "a.b.c".
  template <class P>
  void Scope(const P& scope) {
    if (scope == nullptr) return;
    Print(scope);
    f_.Write(".");
  }

  // A declarator, with its type when withType and it has one.
  void Declarator(const VariableDeclarator* variable, bool withType) {
    if (variable == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
    if (withType && variable->Type != nullptr) {
      Print(variable->Type);
      f_.Write(" ");
    }
    Print(variable->Name);
    if (variable->Initializer != nullptr) {
      f_.Write(" = ");
      Print(variable->Initializer);
    }
  }

  // Continues the line that holds the type's head, hence the leading blank before the brace, and
  // ends that line in both branches. Members are expected to end their own lines, as fields and
  // methods do.
  void Members(const std::vector<BodyDeclarationPtr>& members) {
    if (members.empty()) {
      f_.Writeln(" {}");
      return;
    }
    f_.Writeln(" {");
    f_.In();
    for (const auto& member : members) Print(member);
    // The indentation must drop before the brace is written, because Write applies the level in
    // force at the first text of a line.
    f_.Out();
    f_.Writeln("}");
  }

  // The head of a method or constructor after its annotations and modifiers
  // ends with its parameters and thrown types; the body follows.
  template <class D>
  void CallableTail(D& d) {
    // The name comes first and the head is left open on its line, so that the caller can add ";"
    // or a body. Thrown types are sorted, while parameters keep their order because it is part of
    // the signature.
    Print(d.Name);
    Arguments(d.Parameters);
    SortedTypes(" throws ", d.ThrownExceptions);
  }

  void MethodBody(const std::shared_ptr<BlockStmt>& body) {
    // An absent body prints as an empty one instead of failing, unlike the Block overload that
    // takes a pointer.
    if (body == nullptr) {
      f_.Writeln(" {}");
    } else {
      Block(*body, true, false);
    }
  }

  // Starts with a blank, so it continues the line of the head before it. With the flags true,
  // false an empty block gives " {}" and ends the line. With false, true the braces stand on two
  // lines and the line stays open after "}", so that " catch" or " finally" can follow. A block
  // with statements ignores the second flag.
  void Block(BlockStmt& block, bool hasNewlineAfterBlock, bool hasNewlineInsideEmptyBlock) {
    if (!block.Statements.empty()) {
      f_.Writeln(" {");
      f_.In();
      for (const auto& statement : block.Statements) Print(statement);
      f_.Out();
    } else if (hasNewlineInsideEmptyBlock) {
      f_.Writeln(" {");
    } else {
      f_.Write(" {");
    }
    if (hasNewlineAfterBlock) {
      f_.Writeln("}");
    } else {
      f_.Write("}");
    }
  }

  // A block needing one: absent, it fails.
  void Block(const std::shared_ptr<BlockStmt>& block, bool hasNewlineAfterBlock, bool hasNewlineInsideEmptyBlock) {
    if (block == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
    Block(*block, hasNewlineAfterBlock, hasNewlineInsideEmptyBlock);
  }

  // A statement on the next line, one level deeper.
  void IndentStatementInNewLine(const StatementPtr& statement) {
    // The caller has just written a head such as "for (...)" and left the line open, so it is
    // ended first. A null statement then fails in Print.
    f_.EndLine();
    f_.In();
    Print(statement);
    f_.Out();
  }

  void LoopBody(const StatementPtr& body) {
    // A block opens its brace on the loop's own line. Any other body goes to the next line, and a
    // null body takes that path too and fails there.
    if (body != nullptr && body->kind == Kind::BlockStmt) {
      Print(body);
    } else {
      IndentStatementInNewLine(body);
    }
  }

  void If(IfStmt& s) {
    f_.Write("if (");
    Print(s.Condition);
    f_.Write(")");
    if (s.ThenStmt == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
    if (auto* then = As<BlockStmt>(s.ThenStmt.get()); then != nullptr) {
      // The line is left open after "}" so that " else" can join it. Without an else branch the
      // line is ended here instead.
      Block(*then, false, false);
      if (s.ElseStmt == nullptr) {
        f_.EndLine();
        return;
      }
      f_.Write(" else");
    } else {
      IndentStatementInNewLine(s.ThenStmt);
      if (s.ElseStmt == nullptr) return;
      // No leading blank is needed, as the unbraced statement has ended its line and "else" starts
      // a new one at the level of the "if".
      f_.Write("else");
    }
    switch (s.ElseStmt->kind) {
      case Kind::BlockStmt:
        Print(s.ElseStmt);
        break;
      // A nested if continues the same line as "else if (", so a long chain stays at one
      // indentation level instead of going one deeper for each branch.
      case Kind::IfStmt:
        f_.Write(" ");
        Print(s.ElseStmt);
        break;
      default:
        IndentStatementInNewLine(s.ElseStmt);
    }
  }

  void Try(TryStmt& s) {
    // Resources are refused before anything of the statement is written, and the error carries a
    // dump of the whole statement.
    if (!s.Resources.empty()) Fail(NewInternalError(model::errors::ErrUnsupportedASTNode, NodeData(s)));
    f_.Write("try");
    Block(s.TryBlock, false, true);
    for (const auto& clause : s.CatchClauses) Print(clause);
    if (s.FinallyBlock != nullptr) {
      f_.Write(" finally");
      Block(*s.FinallyBlock, false, true);
    }
    // The try, catch and finally blocks each leave the line open after "}" so that the next clause
    // can follow. This ends it once, after the last of them.
    f_.EndLine();
  }

  void Field(FieldDeclaration& d) {
    // The type is read from the first variable, so an empty list leaves nothing to print. The
    // message names the modifiers and the number of annotations to help find the field, and null
    // modifiers are skipped so that they do not hide this error.
    if (d.Variables.empty()) {
      std::vector<std::string> keywords;
      for (const auto& modifier : d.Modifiers) {
        if (modifier != nullptr) keywords.emplace_back(String(modifier->Keyword));
      }
      Fail(base::NewError("FieldDeclaration must have at least one Variable declaration: FieldDeclaration{Modifiers: [" +
                          Join(keywords, " ") + "], Annotations: " + std::to_string(d.Annotations.size()) + "}"));
    }
    for (const auto& annotation : d.Annotations) Print(annotation);
    Modifiers(d.Modifiers);
    if (d.Variables.front() == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
    Print(d.Variables.front()->Type);
    f_.Write(" ");
    // The type is written once, from the first variable, and the others add only name and
    // initializer, as in "int a = 1, b;". A different type on a later variable is not printed.
    for (std::size_t i = 0; i < d.Variables.size(); ++i) {
      if (i > 0) f_.Write(", ");
      Declarator(d.Variables[i].get(), false);
    }
    f_.Writeln(";");
  }

  void Enum(EnumDeclaration& d) {
    Modifiers(d.Modifiers);
    f_.Write("enum ");
    Print(d.Name);
    SortedTypes(" implements ", d.ImplementedTypes);
    if (d.Entries.empty() && d.Members.empty()) {
      f_.Writeln(" {}");
      return;
    }
    // Without constants the ";" still separates the members.
    f_.Writeln(" {");
    f_.In();
    List(d.Entries, ", ");
    f_.Write(";");
    f_.EndLine();
    // A blank line separates the constants from the members. EndLine adds no indentation, so that
    // line holds no blanks.
    if (!d.Members.empty()) {
      f_.EndLine();
      for (const auto& member : d.Members) Print(member);
    }
    f_.Out();
    f_.Writeln("}");
  }

  void Unit(CompilationUnit& u) {
    if (u.PackageDeclaration != nullptr) {
      Print(u.PackageDeclaration);
      f_.EndLine();
    }
    if (!u.Imports.empty()) {
      std::vector<std::pair<std::string, std::shared_ptr<ImportDeclaration>>> keyed;
      for (auto& import : u.Imports) {
        if (import == nullptr || import->Name == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
        keyed.emplace_back(FullyQualifiedName(*import->Name), import);
      }
      // Only the qualified name is compared, so java.util.List comes before java.util.Map. Imports
      // with equal names, such as a static and a plain one, keep their order because the sort is
      // stable.
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      // The sorted order is written back into the caller's unit, so printing changes the tree. The
      // pairs hold shared pointers, which keeps each import alive while its slot is overwritten.
      for (std::size_t i = 0; i < keyed.size(); ++i) u.Imports[i] = keyed[i].second;
      for (const auto& import : u.Imports) Print(import);
      f_.EndLine();
    }
    for (const auto& type : u.Types) Print(type);
  }

  void Primitive(const PrimitiveType& t) {
    const auto& keywords = JavaPrimitiveTypeToTypeKind();
    if (auto found = keywords.find(t.Type); found != keywords.end()) {
      f_.Write(found->second);
      return;
    }
    // A type missing from the table falls back to its own name in lower case. The cast to unsigned
    // char is needed because std::tolower is undefined for negative values other than EOF.
    std::string text(String(t.Type));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    f_.Write(text);
  }

  void Unary(UnaryExpr& e) {
    const std::string_view op = String(e.Operator);
    // The operator's text carries its position as a prefix, which is cut off before writing:
    // "post++" prints the operand and then "++", while "pre++" prints "++" first. Text with
    // neither prefix is written whole, before the operand.
    if (op.starts_with("pre")) {
      f_.Write(op.substr(3));
      Print(e.Expression);
    } else if (op.starts_with("post")) {
      Print(e.Expression);
      f_.Write(op.substr(4));
    } else {
      f_.Write(op);
      Print(e.Expression);
    }
  }

  Formatter& f_;
};

void Printer::Print(Node& node) {
  switch (node.kind) {
    // Common records and declarations.
    case Kind::CompilationUnit:
      Unit(Rec<CompilationUnit>(node));
      return;
    case Kind::PackageDeclaration:
      f_.Write("package ");
      Print(Rec<PackageDeclaration>(node).Name);
      f_.Writeln(";");
      return;
    case Kind::ImportDeclaration: {
      auto& d = Rec<ImportDeclaration>(node);
      f_.Write(d.IsStatic ? "import static " : "import ");
      Print(d.Name);
      if (d.IsAsterisk) f_.Write(".*");
      f_.Writeln(";");
      return;
    }
    case Kind::Name: {
      auto& n = Rec<Name>(node);
      Scope(n.Qualifier);
      f_.Write(n.Identifier);
      return;
    }
    case Kind::SimpleName:
      f_.Write(Rec<SimpleName>(node).Identifier);
      return;
    case Kind::Modifier:
      f_.Write(String(Rec<Modifier>(node).Keyword));
      return;
    case Kind::ClassOrInterfaceDeclaration: {
      auto& d = Rec<ClassOrInterfaceDeclaration>(node);
      Modifiers(d.Modifiers);
      f_.Write(d.IsInterface ? "interface " : "class ");
      Print(d.Name);
      TypeParameters(d.TypeParameters, ">");
      SortedTypes(" extends ", d.ExtendedTypes);
      SortedTypes(" implements ", d.ImplementedTypes);
      Members(d.Members);
      return;
    }
    case Kind::EnumDeclaration:
      Enum(Rec<EnumDeclaration>(node));
      return;
    case Kind::EnumConstantDeclaration:
      Print(Rec<EnumConstantDeclaration>(node).Name);
      return;
    case Kind::FieldDeclaration:
      Field(Rec<FieldDeclaration>(node));
      return;
    case Kind::MethodDeclaration: {
      auto& d = Rec<MethodDeclaration>(node);
      for (const auto& annotation : d.Annotations) Print(annotation);
      Modifiers(d.Modifiers);
      TypeParameters(d.TypeParameters, "> ");
      Print(d.Type);
      f_.Write(" ");
      CallableTail(d);
      // The abstract modifier decides here, not the presence of a body: with it the head ends in
      // ";" and Body is not looked at.
      if (IsAbstract(d.Modifiers)) {
        f_.Writeln(";");
      } else {
        MethodBody(d.Body);
      }
      return;
    }
    case Kind::ConstructorDeclaration: {
      auto& d = Rec<ConstructorDeclaration>(node);
      for (const auto& annotation : d.Annotations) Print(annotation);
      Modifiers(d.Modifiers);
      TypeParameters(d.TypeParameters, "> ");
      CallableTail(d);
      MethodBody(d.Body);
      return;
    }
    case Kind::Parameter: {
      auto& p = Rec<Parameter>(node);
      Modifiers(p.Modifiers);
      Print(p.Type);
      if (p.IsVarArgs) f_.Write("...");
      f_.Write(" ");
      Print(p.Name);
      return;
    }
    case Kind::TypeParameter: {
      auto& p = Rec<TypeParameter>(node);
      Print(p.Name);
      if (!p.TypeBound.empty()) {
        f_.Write(" extends ");
        List(p.TypeBound, " & ");
      }
      return;
    }
    case Kind::VariableDeclarator: {
      Declarator(&Rec<VariableDeclarator>(node), true);
      return;
    }
    case Kind::CatchClause: {
      auto& c = Rec<CatchClause>(node);
      f_.Write(" catch (");
      Print(c.Parameter);
      f_.Write(")");
      Block(c.Body, false, true);
      return;
    }
    case Kind::NewLine:
      f_.EndLine();
      return;

    // Types.
    case Kind::ClassOrInterfaceType: {
      auto& t = Rec<ClassOrInterfaceType>(node);
      Scope(t.Scope);
      Print(t.Name);
      // An absent list and an empty one print alike, without angle brackets.
      if (t.TypeArguments.has_value() && !t.TypeArguments->empty()) {
        f_.Write("<");
        List(*t.TypeArguments, ", ");
        f_.Write(">");
      }
      return;
    }
    case Kind::ArrayType:
      Print(Rec<ArrayType>(node).ComponentType);
      f_.Write("[]");
      return;
    case Kind::PrimitiveType:
      Primitive(Rec<PrimitiveType>(node));
      return;
    case Kind::VoidType:
      f_.Write("void");
      return;
    case Kind::WildcardType: {
      auto& t = Rec<WildcardType>(node);
      f_.Write("?");
      if (t.ExtendedType != nullptr) {
        f_.Write(" extends ");
        Print(t.ExtendedType);
      }
      if (t.SuperType != nullptr) {
        f_.Write(" super ");
        Print(t.SuperType);
      }
      return;
    }

    // Expressions.
    case Kind::ArrayAccessExpr: {
      auto& e = Rec<ArrayAccessExpr>(node);
      Print(e.Name);
      f_.Write("[");
      Print(e.Index);
      f_.Write("]");
      return;
    }
    case Kind::ArrayCreationExpr: {
      auto& e = Rec<ArrayCreationExpr>(node);
      f_.Write("new ");
      Print(e.ElementType);
      for (const auto& level : e.Levels) {
        if (level == nullptr) Fail(NewInternalError(model::errors::ErrArgumentIsNil));
        f_.Write("[");
        // Java allows no dimensions next to an initializer, so they are dropped when there is one:
        // two levels give "[][]" before the braces. Without an initializer, a level of 3 followed
        // by one with no dimension gives "[3][]".
        if (e.Initializer == nullptr && level->Dimension != nullptr) Print(level->Dimension);
        f_.Write("]");
      }
      if (e.Initializer != nullptr) Print(e.Initializer);
      return;
    }
    case Kind::ArrayInitializerExpr:
      f_.Write("{ ");
      List(Rec<ArrayInitializerExpr>(node).Values, ", ");
      f_.Write(" }");
      return;
    case Kind::AssignExpr: {
      auto& e = Rec<AssignExpr>(node);
      Print(e.Target);
      f_.Write(" ");
      f_.Write(String(e.Operator));
      f_.Write(" ");
      Print(e.Value);
      return;
    }
    case Kind::BinaryExpr: {
      auto& e = Rec<BinaryExpr>(node);
      // No parentheses are added for precedence. Grouping must be in the tree as an EnclosedExpr:
      // a sum of a and b as the left side of a product with c otherwise prints as "a + b * c".
      Print(e.Left);
      f_.Write(" ");
      f_.Write(String(e.Operator));
      f_.Write(" ");
      Print(e.Right);
      return;
    }
    case Kind::BooleanLiteralExpr:
      f_.Write(Rec<BooleanLiteralExpr>(node).Value ? "true" : "false");
      return;
    case Kind::CastExpr: {
      auto& e = Rec<CastExpr>(node);
      // The outer parentheses let the cast serve as the scope of a call or field access, as in
      // "((T) x).f()". Without them the cast would apply to the result of the call.
      f_.Write("((");
      Print(e.Type);
      f_.Write(") ");
      Print(e.Expression);
      f_.Write(")");
      return;
    }
    case Kind::ConditionalExpr: {
      auto& e = Rec<ConditionalExpr>(node);
      Print(e.Condition);
      f_.Write(" ? ");
      Print(e.ThenExpr);
      f_.Write(" : ");
      Print(e.ElseExpr);
      return;
    }
    case Kind::CharLiteralExpr:
      f_.Write("'" + Rec<CharLiteralExpr>(node).Value + "'");
      return;
    case Kind::ClassExpr:
      Print(Rec<ClassExpr>(node).Type);
      f_.Write(".class");
      return;
    case Kind::DoubleLiteralExpr:
      f_.Write(Rec<DoubleLiteralExpr>(node).Value);
      return;
    case Kind::IntegerLiteralExpr:
      f_.Write(Rec<IntegerLiteralExpr>(node).Value);
      return;
    case Kind::LongLiteralExpr:
      f_.Write(Rec<LongLiteralExpr>(node).Value);
      return;
    case Kind::EnclosedExpr:
      f_.Write("(");
      Print(Rec<EnclosedExpr>(node).Inner);
      f_.Write(")");
      return;
    case Kind::FieldAccessExpr: {
      auto& e = Rec<FieldAccessExpr>(node);
      Scope(e.Scope);
      Print(e.Name);
      return;
    }
    case Kind::InstanceOfExpr: {
      auto& e = Rec<InstanceOfExpr>(node);
      Print(e.Expression);
      f_.Write(" instanceof ");
      Print(e.Type);
      return;
    }
    case Kind::MarkerAnnotationExpr:
      f_.Write("@");
      Print(Rec<MarkerAnnotationExpr>(node).Name);
      // An annotation ends its own line, so whatever it belongs to starts on the next one. Field,
      // method and constructor printing rely on this and add no separator.
      f_.EndLine();
      return;
    case Kind::NormalAnnotationExpr: {
      auto& e = Rec<NormalAnnotationExpr>(node);
      f_.Write("@");
      Print(e.Name);
      f_.Write("(");
      List(e.Pairs, ", ");
      f_.Writeln(")");
      return;
    }
    case Kind::MemberValuePair: {
      auto& p = Rec<MemberValuePair>(node);
      Print(p.Name);
      f_.Write(" = ");
      Print(p.Value);
      return;
    }
    case Kind::MethodCallExpr: {
      auto& e = Rec<MethodCallExpr>(node);
      Scope(e.Scope);
      Print(e.Name);
      Arguments(e.Arguments);
      return;
    }
    case Kind::NameExpr:
      Print(Rec<NameExpr>(node).Name);
      return;
    case Kind::NullLiteralExpr:
      f_.Write("null");
      return;
    case Kind::ObjectCreationExpr: {
      auto& e = Rec<ObjectCreationExpr>(node);
      Scope(e.Scope);
      f_.Write("new ");
      Print(e.Type);
      Arguments(e.Arguments);
      return;
    }
    case Kind::StringLiteralExpr:
      // The value goes between the quotes unchanged, so it must already hold Java escapes for
      // quotes, backslashes and line breaks. Character literals follow the same rule.
      f_.Write("\"" + Rec<StringLiteralExpr>(node).Value + "\"");
      return;
    case Kind::UnaryExpr:
      Unary(Rec<UnaryExpr>(node));
      return;
    case Kind::VariableDeclarationExpr: {
      auto& e = Rec<VariableDeclarationExpr>(node);
      Modifiers(e.Modifiers);
      for (std::size_t i = 0; i < e.Variables.size(); ++i) {
        if (i > 0) f_.Write(", ");
        // Only the first variable carries the type, giving "int i = 0, j = 1" as a Java
        // declaration requires.
        Declarator(e.Variables[i].get(), i == 0);
      }
      return;
    }

    // Statements.
    case Kind::BlockStmt:
      Block(Rec<BlockStmt>(node), true, false);
      return;
    case Kind::ExpressionStmt: {
      auto& s = Rec<ExpressionStmt>(node);
      Print(s.Expression);
      // A NewLine expression has already ended the line, and a ";" after it would stand alone on
      // the next one. The kind can be read without a null test because Print has failed on a null
      // expression by now.
      if (s.Expression->kind != Kind::NewLine) f_.Writeln(";");
      return;
    }
    case Kind::ExplicitConstructorInvocationStmt: {
      auto& s = Rec<ExplicitConstructorInvocationStmt>(node);
      // Type arguments and an outer expression are refused rather than dropped, since leaving them
      // out would print a different call.
      if (!s.TypeArguments.empty() || s.Expression != nullptr) {
        Fail(NewInternalError(ErrPrintingNotImplemented, NodeData(s)));
      }
      f_.Write(s.IsThis ? "this" : "super");
      Arguments(s.Arguments);
      f_.Writeln(";");
      return;
    }
    case Kind::ReturnStmt: {
      auto& s = Rec<ReturnStmt>(node);
      f_.Write("return");
      if (s.Expression != nullptr) {
        f_.Write(" ");
        Print(s.Expression);
      }
      f_.Writeln(";");
      return;
    }
    case Kind::IfStmt:
      If(Rec<IfStmt>(node));
      return;
    case Kind::ForStmt: {
      auto& s = Rec<ForStmt>(node);
      f_.Write("for (");
      List(s.Initialization, ", ");
      f_.Write("; ");
      // All three parts of the head may be absent, which prints "for (; ; )".
      if (s.Compare != nullptr) Print(s.Compare);
      f_.Write("; ");
      List(s.Update, ", ");
      f_.Write(")");
      LoopBody(s.Body);
      return;
    }
    case Kind::ForEachStmt: {
      auto& s = Rec<ForEachStmt>(node);
      f_.Write("for (");
      Print(s.Variable);
      f_.Write(" : ");
      Print(s.Iterable);
      f_.Write(")");
      LoopBody(s.Body);
      return;
    }
    case Kind::TryStmt:
      Try(Rec<TryStmt>(node));
      return;

    // Records outside what generated code holds.
    case Kind::RecordDeclaration:
    // These kinds are listed instead of being covered by a default, so a compiler that warns about
    // unhandled enum values can point out a newly added kind. They leave the switch and reach the
    // Fail below.
    case Kind::AnnotationDeclaration:
    case Kind::AnnotationMemberDeclaration:
    case Kind::CompactConstructorDeclaration:
    case Kind::InitializerDeclaration:
    case Kind::PatternExpr:
    case Kind::LambdaExpr:
    case Kind::MethodReferenceExpr:
    case Kind::SingleMemberAnnotationExpr:
    case Kind::SuperExpr:
    case Kind::SwitchExpr:
    case Kind::TextBlockLiteralExpr:
    case Kind::ThisExpr:
    case Kind::TypeExpr:
    case Kind::ModuleExportsDirective:
    case Kind::ModuleOpensDirective:
    case Kind::ModuleProvidesDirective:
    case Kind::ModuleRequiresDirective:
    case Kind::ModuleUsesDirective:
    case Kind::AssertStmt:
    case Kind::BreakStmt:
    case Kind::ContinueStmt:
    case Kind::DoStmt:
    case Kind::EmptyStmt:
    case Kind::LabeledStmt:
    case Kind::LocalClassDeclarationStmt:
    case Kind::LocalRecordDeclarationStmt:
    case Kind::SwitchStmt:
    case Kind::SynchronizedStmt:
    case Kind::ThrowStmt:
    case Kind::UnparsableStmt:
    case Kind::WhileStmt:
    case Kind::YieldStmt:
    case Kind::IntersectionType:
    case Kind::UnionType:
    case Kind::UnknownType:
    case Kind::VarType:
    // Parts of records that are not printed on their own.
    case Kind::ArrayCreationLevel:
    case Kind::ImplicitDeclaration:
    case Kind::ModuleDeclaration:
    case Kind::ReceiverParameter:
    case Kind::SwitchEntry:
      break;
  }
  Fail(NewInternalError(ErrPrintingNotImplemented, base::MakeData(std::string(KindName(node.kind)))));
}

// The permission bits of the nearest existing folder above path.
base::Result<mode_t> NearestFolderBits(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  for (;;) {
    struct stat st {};
    // An empty path stands for the working directory, so for "a/b/c.java" the folders tried are
    // "a/b", "a" and then ".". The mask drops the file type and keeps the permission bits along
    // with setuid, setgid and sticky.
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) == 0) return static_cast<mode_t>(st.st_mode & 07777);
    // Only a missing folder sends the search upwards. Any other error, such as denied access, is
    // returned at once.
    if (errno != ENOENT) return base::PathError("stat", folder.string(), errno);
    if (folder.empty() || folder == folder.root_path()) return base::PathError("stat", folder.string(), ENOENT);
    folder = folder.parent_path();
  }
}

// Makes folder and its missing parents with bits.
ErrorPtr MakeFolders(const std::filesystem::path& folder, mode_t bits) {
  if (folder.empty()) return nullptr;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return nullptr;
    return base::PathError("mkdir", folder.string(), ENOTDIR);
  }
  // Parents are made first, since mkdir creates one level at a time. The comparison stops the
  // recursion at the root, whose parent path is itself.
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    if (auto err = MakeFolders(folder.parent_path(), bits)) return err;
  }
  // EEXIST counts as success because another process may create the folder between the stat and
  // this call. The process umask can still take bits away from those asked for.
  if (::mkdir(folder.c_str(), bits) != 0 && errno != EEXIST) return base::PathError("mkdir", folder.string(), errno);
  return nullptr;
}

ErrorPtr WriteFile(const std::string& path, const std::string& text, mode_t bits) {
  // The bits apply only when the file is created and are reduced by the umask. An existing file is
  // emptied and keeps its permissions.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, bits);
  if (fd < 0) return base::PathError("open", path, errno);
  ErrorPtr err;
  // One write may take only part of the text, so the loop goes on from the number of bytes written
  // so far. A call interrupted by a signal is repeated.
  for (std::size_t written = 0; written < text.size();) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = base::PathError("write", path, errno);
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Closing can report a late write failure, so its result counts, but it does not replace an
  // earlier write error.
  if (::close(fd) != 0 && err == nullptr) err = base::PathError("close", path, errno);
  return err;
}

}  // namespace

void Formatter::Write(std::string_view s) {
  // Indentation is added at the first write of a line rather than at its end. In and Out can
  // therefore still change the level after EndLine, and lines without any text stay empty. Line
  // breaks inside s itself get no indentation.
  if (hasNewline_) {
    hasNewline_ = false;
    for (int i = 0; i < indentation_; ++i) builder_ += indentationSymbol_;
  }
  builder_ += s;
}

void Formatter::Writeln(std::string_view s) {
  Write(s);
  EndLine();
}

void Formatter::EndLine() {
  builder_ += '\n';
  hasNewline_ = true;
}

void Formatter::Out() {
  if (indentation_ <= 0) base::Raise(NewInternalError(ErrFormatterIndentationCannotBeNegative));
  --indentation_;
}

// Text written before a failure stays in the Formatter, so the result of Text is complete only
// when this returns null.
ErrorPtr Formatter::Format(Node& node) {
  try {
    Printer(*this).Print(node);
  } catch (const Failure& failure) {
    return failure.err;
  }
  return nullptr;
}

base::Result<std::string> Format(const std::shared_ptr<CompilationUnit>& unit) {
  if (unit == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrArgumentIsNil));
  Formatter f;
  // The printer's error is wrapped together with a dump of the whole unit. The dump is taken after
  // the failed print, so its imports may already be sorted.
  if (auto err = f.Format(*unit)) return ErrorPtr(NewInternalError(err, NodeData(*unit)));
  return f.Text();
}

ErrorPtr WriteToFile(const std::shared_ptr<CompilationUnit>& unit, const std::string& filePath,
                     std::string_view headerComment) {
  // Printing comes first, so a unit that cannot be printed creates no folder and leaves an
  // existing file untouched.
  auto text = Format(unit);
  if (!text.ok()) return text.err;
  const std::filesystem::path path(filePath);
  auto folderBits = NearestFolderBits(path);
  if (!folderBits.ok()) return folderBits.err;
  // New folders take the bits of the nearest existing one, limited to 0750: under a 0755 folder
  // they get 0750, and under a 0700 folder they get 0700.
  if (auto err = MakeFolders(path.parent_path(), folderBits.value & 0750)) return err;
  log::Debugf("Writing file %s", filePath);
  // The bits are read again because MakeFolders may just have created the direct parent, which is
  // now the nearest folder. A parent with 0750 gives a file mode of 0640, and one with 0700 gives
  // 0600.
  auto fileBits = NearestFolderBits(path);
  if (!fileBits.ok()) return fileBits.err;
  return WriteFile(filePath, std::string(headerComment) + text.value, fileBits.value & 0640);
}

}  // namespace quillmark::language::java::ast
