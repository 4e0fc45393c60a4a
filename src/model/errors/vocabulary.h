// The named causes of failure that every subsystem returns, and the fixed
// messages of runtime findings reported as problems.
//
// Each Err value is a plain error made once (an inline variable, so it is
// initialised before any static of a translation unit that includes this
// header) and recognised by identity, normally through ContainsError. Because
// ContainsError also matches equal texts, no two values share a text.
#pragma once

#include <string_view>

#include "base/error.h"

namespace quillmark::model::errors {

// General input, files, tools and internal states.
inline const base::ErrorPtr ErrArgumentIsNil = base::NewError("argument cannot be null");
// Ends with the whole text of ErrPathIsEmpty. They stay apart because ContainsError compares
// complete texts, not parts of them.
inline const base::ErrorPtr ErrCachePathIsEmpty = base::NewError("cache path is empty");
// Says only that there is a cycle. ErrInheritsIsCyclic and ErrUnsupportedCyclicTypeDependency are
// narrower, and none of the three matches another, so a caller that accepts any cycle must search
// for each.
inline const base::ErrorPtr ErrCyclicDependency = base::NewError("illegal cyclic dependency");
inline const base::ErrorPtr ErrDuplicateEntry = base::NewError("duplicate entry found");
inline const base::ErrorPtr ErrEmptyStack = base::NewError("calling stack is empty");
// The status itself is not in the text, because one shared value serves every failure. Such
// details can travel as the data of an internal error, which ContainsError does not search.
inline const base::ErrorPtr ErrExitStatusIsNotZero = base::NewError("exit status is not zero");
inline const base::ErrorPtr ErrFormatterIndentationCannotBeNegative = base::NewError("indentation cannot be negative");
// In UTF-8, for example, the euro sign takes the three bytes E2 82 AC; input cut after E2 82 ends
// in an incomplete sequence.
inline const base::ErrorPtr ErrIncompleteUnicodeSequence = base::NewError("incomplete Unicode sequence");
// By its text this reports a broken rule of the engine itself, a node seen outside the execution,
// and not bad input.
inline const base::ErrorPtr ErrInternalASTNode = base::NewError("node should never exit the symbolic execution");
// Does not cover the more specific node errors below: searching for ErrInvalidAST does not find an
// error whose cause is ErrMissingType.
inline const base::ErrorPtr ErrInvalidAST = base::NewError("invalid AST");
inline const base::ErrorPtr ErrInvalidArraySize = base::NewError("invalid array size");
inline const base::ErrorPtr ErrInvalidColumn = base::NewError("invalid column");
inline const base::ErrorPtr ErrInvalidEncodingForData = base::NewError("invalid encoding for data");
inline const base::ErrorPtr ErrInvalidFilter = base::NewError("invalid filter");
inline const base::ErrorPtr ErrInvalidGitURL = base::NewError("invalid Git URL");
inline const base::ErrorPtr ErrInvalidLine = base::NewError("invalid line");
inline const base::ErrorPtr ErrInvalidOperation = base::NewError("invalid operation performed");
// RE2 has no backreferences and no lookaround, so a pattern that Java or Perl accepts can still be
// invalid here.
inline const base::ErrorPtr ErrInvalidRegex = base::NewError("invalid regular expression (RE2 syntax)");
// The backslashes are only C++ escapes; the message shows "java" in plain quotes. $PATH is printed
// literally, as C++ expands no variables in strings.
inline const base::ErrorPtr ErrJavaBinaryNeededForParsing = base::NewError("executable \"java\" cannot be found in $PATH which is needed for parsing Java files");
inline const base::ErrorPtr ErrMalformedData = base::NewError("malformed data");
// Depth matters to recursive walks, where each level of nesting takes another stack frame.
inline const base::ErrorPtr ErrMaxNodeDepthExceeded = base::NewError("nesting of nodes exceeds the maximum depth");
inline const base::ErrorPtr ErrMissingContextObject = base::NewError("context object missing");
// Letter case counts when texts are compared: the common C library message "No such file or
// directory" begins with a capital and is not equal to this one.
inline const base::ErrorPtr ErrNoSuchFileOrDirectory = base::NewError("no such file or directory");
inline const base::ErrorPtr ErrNoPackageStatementFound = base::NewError("no package statement found");
inline const base::ErrorPtr ErrNodeNotDefined = base::NewError("node is not defined");
inline const base::ErrorPtr ErrNotAPathOffset = base::NewError("path offset is not correct");
// The text does not contain "unsupported", so ProblemSeverityForError gives
// ProblemSeverityInternal for it.
inline const base::ErrorPtr ErrNotImplemented = base::NewError("functionality not yet been implemented");
inline const base::ErrorPtr ErrOptimizationCausedInvalidAST = base::NewError("AST invalid after optimization");
inline const base::ErrorPtr ErrProjectConfigurationPredefinesInvalidCharacters = base::NewError("only alphanumeric characters are allowed for keys and values of predefines");
inline const base::ErrorPtr ErrRecoverPanic = base::NewError("recovered panic");
inline const base::ErrorPtr ErrRepositoryCannotBeFound = base::NewError("repository cannot be found");
inline const base::ErrorPtr ErrSysCallBadFileDescriptor = base::NewError("bad file descriptor");
inline const base::ErrorPtr ErrTooManyResults = base::NewError("too many results");
inline const base::ErrorPtr ErrUnexpectedInterface = base::NewError("unexpected interface");
// Says "nil" where ErrArgumentIsNil says "null", so searching printed output for one word misses
// the other.
inline const base::ErrorPtr ErrUnexpectedNil = base::NewError("unexpected nil");
inline const base::ErrorPtr ErrValidation = base::NewError("validation of data found problems");

// Empty lists and missing blocks in model nodes: a list that holds nothing must be absent, not empty.
inline const base::ErrorPtr ErrCallsShouldBeNilIfEmpty = base::NewError("calls should be nil if there are no calls");
// With a single form for "nothing", a null test is enough, and two nodes without catch blocks
// cannot differ by null against empty.
inline const base::ErrorPtr ErrCatchShouldBeNilIfEmpty = base::NewError("catch should be nil if there is no catch block");
// A default clause has no expressions to compare with, so its list is absent like the others in
// this group. A second default clause is the matter of ErrOnlyOneDefaultClauseAllowed.
inline const base::ErrorPtr ErrDefaultClauseMustHaveNilExpressions = base::NewError("default clause must have a nil expressions list");
// The general wording of the rule for slices and maps. It does not stand in for the named cases: a
// search for it does not find ErrCatchShouldBeNilIfEmpty.
inline const base::ErrorPtr ErrEmptyButNotNil = base::NewError("empty slice/map is not nil");
inline const base::ErrorPtr ErrEmptyExpressions = base::NewError("list of expressions is allocated but empty");
inline const base::ErrorPtr ErrImplementsShouldBeNilIfEmpty = base::NewError("implements should be nil if there is no implements");
inline const base::ErrorPtr ErrInheritsShouldBeNilIfEmpty = base::NewError("inherits should be nil if there is no inheritance");
inline const base::ErrorPtr ErrParametersShouldBeNilIfEmpty = base::NewError("parameters should be nil if there are no parameters");
inline const base::ErrorPtr ErrReturnsShouldBeNilIfEmpty = base::NewError("return arguments should be nil if there are no return arguments");
// The reverse of its neighbours: here null is the fault, because a block has to exist. By this
// text a block without statements is acceptable.
inline const base::ErrorPtr ErrStatementBlockIsNil = base::NewError("statement block is nil");
inline const base::ErrorPtr ErrThrowsShouldBeNilIfEmpty = base::NewError("throws should be nil if there are no expected exceptions");
// The counterpart of ErrMissingTypeParameters: this one is for an empty list that should be null,
// that one for parameters that should be there.
inline const base::ErrorPtr ErrTypeParametersShouldBeNilIfEmpty = base::NewError("type parameters should be nil if there are no type parameters");

// Missing parts of model nodes.
inline const base::ErrorPtr ErrMissingBody = base::NewError("missing body");
// Names two ways to put the declaration right. It begins with the full text of ErrMissingBody, yet
// the two do not match each other.
inline const base::ErrorPtr ErrMissingBodyOrAbstractModifer = base::NewError("missing body or abstract modifier");
// Java has this rule for a try without resources; a finally block alone satisfies it.
inline const base::ErrorPtr ErrMissingCatchOrFinally = base::NewError("either catch or finally must be defined");
inline const base::ErrorPtr ErrMissingCondition = base::NewError("missing condition");
// In Java such a field gets its value in its declaration or in a static initializer, as a
// constructor may not assign it.
inline const base::ErrorPtr ErrMissingDefaultValueForFinalStaticMember = base::NewError("missing default value for final static member");
inline const base::ErrorPtr ErrMissingEnumCompanion = base::NewError("missing enum companion");
// Here the companion's function is absent; ErrMissingEnumCompanion is for the companion itself.
inline const base::ErrorPtr ErrMissingEnumCompanionFunction = base::NewError("missing enum companion function");
inline const base::ErrorPtr ErrMissingExpression = base::NewError("missing expression");
inline const base::ErrorPtr ErrMissingField = base::NewError("missing field");
inline const base::ErrorPtr ErrMissingIndexType = base::NewError("missing index type");
inline const base::ErrorPtr ErrMissingInherits = base::NewError("missing inherits type");
inline const base::ErrorPtr ErrMissingKey = base::NewError("missing key");
inline const base::ErrorPtr ErrMissingLength = base::NewError("missing length");
// The rule for parameters has its own value, ErrParameterMustHaveAName, and a search for this one
// does not find it.
inline const base::ErrorPtr ErrMissingName = base::NewError("missing name");
inline const base::ErrorPtr ErrMissingOuterClass = base::NewError("missing outer class");
inline const base::ErrorPtr ErrMissingReceiver = base::NewError("missing receiver");
// For a return that is absent. One that is followed by further statements falls under
// ErrStatementReturnMustBeLastStatement.
inline const base::ErrorPtr ErrMissingReturnStatement = base::NewError("missing return statement");
inline const base::ErrorPtr ErrMissingReturnType = base::NewError("missing return type");
// The start of "missing type parameters" is this whole text, so a substring test would confuse the
// two causes where ContainsError does not.
inline const base::ErrorPtr ErrMissingType = base::NewError("missing type");
inline const base::ErrorPtr ErrMissingTypeParameters = base::NewError("missing type parameters");
inline const base::ErrorPtr ErrMissingValue = base::NewError("missing value");
// "Variable arity" is Java's term for a parameter such as String... names. If it exists but stands
// in the wrong place, ErrInvalidVariadicParameterPosition applies.
inline const base::ErrorPtr ErrMissingVariadicParameter = base::NewError("variable arity parameter is missing");

// Structural rules of model nodes and types.
inline const base::ErrorPtr ErrCallHasIncorrectAmountOfParameters = base::NewError("call has incorrect amount of parameters");
// Type parameters are counted apart from ordinary ones, so a call can be right by one count and
// wrong by the other.
inline const base::ErrorPtr ErrCallHasIncorrectAmountOfTypeParameters = base::NewError("call has incorrect amount of type parameters");
// Zero passes by this text. The formatter's indentation has a value of its own,
// ErrFormatterIndentationCannotBeNegative.
inline const base::ErrorPtr ErrCannotBeNegative = base::NewError("value cannot be negative");
inline const base::ErrorPtr ErrElementIsNotDefined = base::NewError("element is not defined in fields list");
// Such a check would have nothing to find: a Java int, for instance, cannot be null.
inline const base::ErrorPtr ErrEnsureNotNilOfNonNilableExpression = base::NewError("do not ensure a non-nilable expression to be not nil");
inline const base::ErrorPtr ErrExactlyOneArgumentAllowed = base::NewError("exactly one argument is required");
inline const base::ErrorPtr ErrFormatTypeCastOfUnexpectedType = base::NewError("unexpected type for casting");
inline const base::ErrorPtr ErrFunctionNotConcrete = base::NewError("function expression cannot be used as function type");
// A function used as a type describes only a signature, so there is no code for a body to hold.
inline const base::ErrorPtr ErrFunctionTypeCantHaveBody = base::NewError("a function that is specified as type cannot have a body");
inline const base::ErrorPtr ErrFunctionTypeCantHaveOtherModifiers = base::NewError("a function that is specified as type cannot have other modifiers");
inline const base::ErrorPtr ErrIncorrectAmountOfReturnArguments = base::NewError("incorrect amount of return arguments");
// For example, A inherits from B and B from A. A walk up the parents of such a type does not end
// unless it remembers the types it has seen.
inline const base::ErrorPtr ErrInheritsIsCyclic = base::NewError("inheritance is cyclic");
// A static block in Java is such an initializer: the runtime starts it, so there is no caller to
// pass arguments or take a result.
inline const base::ErrorPtr ErrInitializerCannotTakeArgumentOrReturn = base::NewError("an initializer cannot take arguments or return values");
// The next three texts differ in what they refuse. By this one "@x" and "@@x" pass, but "@" and
// "@@" do not, as nothing follows the leading characters.
inline const base::ErrorPtr ErrInvalidMemberNameLeadingAt = base::NewError("leading \"@\" characters need to be followed by a non-\"@\" character");
// Refuses "x@y"; an "@" at the front is not its concern.
inline const base::ErrorPtr ErrInvalidNameAtCharacterNotAtBeginning = base::NewError("variables must not have \"@\" characters that are not at the beginning");
// The strictest about the front: refuses "@x", which both texts above let pass.
inline const base::ErrorPtr ErrInvalidVariableNameStartsWithAtCharacter = base::NewError("variables must not start with the \"@\" character");
// A variadic parameter takes all the arguments that remain, so one placed after it could not be
// told apart from them.
inline const base::ErrorPtr ErrInvalidVariadicParameterPosition = base::NewError("variadic parameter must be last in parameter list");
// For example, three elements written for an array type of size four.
inline const base::ErrorPtr ErrLiteralHasDifferentSize = base::NewError("literal has different size than its type");
inline const base::ErrorPtr ErrMethodNameIsInvalid = base::NewError("method name is invalid");
inline const base::ErrorPtr ErrMisplacedFunctionDeclaration = base::NewError("an inlined function declaration was used where only lambdas or references to functions are allowed");
// Go, for instance, rejects a struct literal such as T{a: 1, 2}, where one value has a field name
// and the other does not.
inline const base::ErrorPtr ErrMixedNotation = base::NewError("mixed notation in composite literal");
inline const base::ErrorPtr ErrModifierCantBeInterfaceAndNotAbstract = base::NewError("modifier interface must also be abstract");
inline const base::ErrorPtr ErrNameAlreadyDefined = base::NewError("name is already defined");
// Names and values belong together in pairs, so three names with two values leave one name without
// a partner.
inline const base::ErrorPtr ErrNamesAndValuesHaveDifferentLength = base::NewError("names and values have different length");
// Compares an expression with the index type it is used for. ErrNotTheSameType compares the
// elements of a collection with one another.
inline const base::ErrorPtr ErrNotTheSameIndexType = base::NewError("expression does not have the same type as the targeted index type");
inline const base::ErrorPtr ErrNotTheSameSize = base::NewError("not the same size");
inline const base::ErrorPtr ErrNotTheSameType = base::NewError("not all elements have the same type");
inline const base::ErrorPtr ErrOnlyOneDefaultClauseAllowed = base::NewError("only one default clause allowed");
// Looking up the name of such a reference would lead back to the reference itself and not to a
// type.
inline const base::ErrorPtr ErrSelfReferentialTypeReference = base::NewError("type reference that must not be added to the scope referring to its own name");
// Leaves one form for one meaning: a single value is assigned by an expression, so the statement
// form is not used for it.
inline const base::ErrorPtr ErrSingleAssignmentShouldBeAssignmentExpression = base::NewError("use an expression assignment instead of statement assignment when assigning a single value");
inline const base::ErrorPtr ErrStatementReturnMustBeLastStatement = base::NewError("return statement must be the last statement");
inline const base::ErrorPtr ErrSubpackageCannotBeDeclaredInPackage = base::NewError("a subpackage cannot be declared in another package but only in the symbol table");
inline const base::ErrorPtr ErrTypeDoesNotSupportNilValues = base::NewError("type does not support nil values");
inline const base::ErrorPtr ErrTypeGenericParameterNotConcrete = base::NewError("generic parameter types are not concrete types");
// The kinds after "i.e. types such as" are examples, so the text does not limit the rule to
// characters, floats and integers.
inline const base::ErrorPtr ErrTypeHasPrimitiveWithSizeZero = base::NewError("type contains a primitive type with a size of zero that cannot have a size of zero, i.e. types such as characters, floats, and integers");
inline const base::ErrorPtr ErrUnusedExpression = base::NewError("unused expression");

// A node of the wrong kind.
inline const base::ErrorPtr ErrNotABooleanType = base::NewError("not a boolean type");
inline const base::ErrorPtr ErrNotABooleanValue = base::NewError("not a boolean value");
inline const base::ErrorPtr ErrNotACall = base::NewError("not a call");
inline const base::ErrorPtr ErrNotACatch = base::NewError("not a catch");
// Accepts either of two kinds. ErrNotAnInterface is narrower and is not found by a search for this
// value.
inline const base::ErrorPtr ErrNotAClassOrInterfaceType = base::NewError("not a class or interface type");
inline const base::ErrorPtr ErrNotAClauseCase = base::NewError("not a case clause");
inline const base::ErrorPtr ErrNotADeclaration = base::NewError("not a declaration");
inline const base::ErrorPtr ErrNotAFunction = base::NewError("not a function declaration");
// In Java a functional interface has exactly one abstract method, which is what lets a lambda
// stand for it.
inline const base::ErrorPtr ErrNotAFunctionalInterface = base::NewError("not a functional interface");
inline const base::ErrorPtr ErrNotAKeyValueExpression = base::NewError("not a key-value expression");
inline const base::ErrorPtr ErrNotALiteral = base::NewError("not a literal");
// A composite literal is built from parts, like []int{1, 2} in Go. ErrNotALiteral speaks of
// literals in general, and neither value matches the other.
inline const base::ErrorPtr ErrNotALiteralComposite = base::NewError("not a composite literal");
inline const base::ErrorPtr ErrNotAMethod = base::NewError("not a method");
inline const base::ErrorPtr ErrNotAMockEntry = base::NewError("not a mock entry");
inline const base::ErrorPtr ErrNotAPackage = base::NewError("not a package");
inline const base::ErrorPtr ErrNotAStatement = base::NewError("not a statement");
inline const base::ErrorPtr ErrNotAStatementBlock = base::NewError("not a block statement");
inline const base::ErrorPtr ErrNotAStaticVariable = base::NewError("not a static variable");
inline const base::ErrorPtr ErrNotAStringType = base::NewError("not a string type");
inline const base::ErrorPtr ErrNotAType = base::NewError("not a type");
inline const base::ErrorPtr ErrNotATypeArray = base::NewError("not an array type");
// In Java terms, a list type with String filled in is an instance, while the T in the declaration
// of the list is a parameter, the subject of the next value.
inline const base::ErrorPtr ErrNotATypeGenericInstance = base::NewError("not a generic instance type");
inline const base::ErrorPtr ErrNotATypeGenericParameter = base::NewError("not a generic parameter type");
inline const base::ErrorPtr ErrNotATypeNamed = base::NewError("not a named type");
inline const base::ErrorPtr ErrNotATypePointer = base::NewError("not a pointer type");
inline const base::ErrorPtr ErrNotATypePrimitive = base::NewError("not a primitive type");
// Pick the value for the exact kind that was tested: equal-text matching knows no relation between
// general and special kinds.
inline const base::ErrorPtr ErrNotATypeReference = base::NewError("not a reference type");
inline const base::ErrorPtr ErrNotATypeStruct = base::NewError("not a struct type");
inline const base::ErrorPtr ErrNotAVariable = base::NewError("not a variable");
inline const base::ErrorPtr ErrNotAnEnclosingType = base::NewError("not an enclosing type");
inline const base::ErrorPtr ErrNotAnEnumCompanion = base::NewError("not an enum companion");
inline const base::ErrorPtr ErrNotAnExpression = base::NewError("not an expression");
inline const base::ErrorPtr ErrNotAnIdentifier = base::NewError("not an identifier");
inline const base::ErrorPtr ErrNotAnIntegerValue = base::NewError("not an integer value");
inline const base::ErrorPtr ErrNotAnInterface = base::NewError("not an interface");

// Unknown or undefined names and kinds.
inline const base::ErrorPtr ErrTypeNotDefined = base::NewError("type not defined");
// Concerns a parameter such as T; ErrTypeNotDefined is about a type, and neither is found by a
// search for the other.
inline const base::ErrorPtr ErrTypeParameterNotDefined = base::NewError("type parameter is not defined");
inline const base::ErrorPtr ErrUndefinedSymbol = base::NewError("undefined symbol");
inline const base::ErrorPtr ErrUnknownEnumerator = base::NewError("unknown enumerator");
inline const base::ErrorPtr ErrUnknownField = base::NewError("unknown field");
inline const base::ErrorPtr ErrUnknownFunction = base::NewError("unknown function");
inline const base::ErrorPtr ErrUnknownGlobal = base::NewError("unknown global");
inline const base::ErrorPtr ErrUnknownIdentifier = base::NewError("unknown identifier");
inline const base::ErrorPtr ErrUnknownImport = base::NewError("unknown import");
inline const base::ErrorPtr ErrUnknownKind = base::NewError("unknown kind");
inline const base::ErrorPtr ErrUnknownLocation = base::NewError("unknown location");
inline const base::ErrorPtr ErrUnknownNode = base::NewError("unknown node");
// Begins with the full text of ErrUnknownNode but is a separate cause: the type of the node is
// unknown, not the node.
inline const base::ErrorPtr ErrUnknownNodeType = base::NewError("unknown node type");
inline const base::ErrorPtr ErrUnknownOperator = base::NewError("unknown operator");
inline const base::ErrorPtr ErrUnknownSelector = base::NewError("unknown selector");
inline const base::ErrorPtr ErrUnknownType = base::NewError("unknown type");
// Narrower than ErrUnknownKind, whose text does not say what the kind belongs to.
inline const base::ErrorPtr ErrUnknownTypeKind = base::NewError("unknown type kind");
inline const base::ErrorPtr ErrUnresolvedType = base::NewError("unresolved type");

// Constructs that the system does not support.
inline const base::ErrorPtr ErrUnsupportedASTNode = base::NewError("unsupported AST node");
// The wording in this group has an effect: ProblemSeverityForError looks for "unsupported" in the
// text. Rewording a message without that word changes the severity it gives from 7 (unsupported)
// to 1 (internal).
inline const base::ErrorPtr ErrUnsupportedAccess = base::NewError("unsupported access");
inline const base::ErrorPtr ErrUnsupportedAllocation = base::NewError("unsupported allocation");
// Its text does not contain "unsupported", so ProblemSeverityForError answers
// ProblemSeverityInternal.
inline const base::ErrorPtr ErrUnsupportedAppendArguments = base::NewError("wrong number of arguments passed to append");
// Also rated internal: "only supported" does not contain the letters "unsupported" in one run.
inline const base::ErrorPtr ErrUnsupportedAppendCollection = base::NewError("append is only supported for dynamic array objects");
inline const base::ErrorPtr ErrUnsupportedAssignment = base::NewError("unsupported assignment");
inline const base::ErrorPtr ErrUnsupportedBody = base::NewError("unsupported body");
inline const base::ErrorPtr ErrUnsupportedCollection = base::NewError("an unsupported collection type has been used for this operation");
inline const base::ErrorPtr ErrUnsupportedConstraint = base::NewError("unsupported constraint");
inline const base::ErrorPtr ErrUnsupportedCyclicTypeDependency = base::NewError("unsupported cyclic type dependency");
inline const base::ErrorPtr ErrUnsupportedDataType = base::NewError("unsupported data type");
inline const base::ErrorPtr ErrUnsupportedExceptionType = base::NewError("unsupported exception type");
inline const base::ErrorPtr ErrUnsupportedFileKind = base::NewError("unsupported file kind");
inline const base::ErrorPtr ErrUnsupportedImplementsType = base::NewError("unsupported implements type");
inline const base::ErrorPtr ErrUnsupportedIndexOperator = base::NewError("unsupported index operator");
inline const base::ErrorPtr ErrUnsupportedInheritanceType = base::NewError("unsupported inheritance type");
inline const base::ErrorPtr ErrUnsupportedInterfaceField = base::NewError("unsupported interface field");
inline const base::ErrorPtr ErrUnsupportedMultipleInheritance = base::NewError("unsupported multi inheritance");
inline const base::ErrorPtr ErrUnsupportedNode = base::NewError("unsupported node");
inline const base::ErrorPtr ErrUnsupportedOperand = base::NewError("unsupported operand");
inline const base::ErrorPtr ErrUnsupportedOperator = base::NewError("unsupported operator");
inline const base::ErrorPtr ErrUnsupportedOptimization = base::NewError("unsupported optimization");
// The word may stand anywhere in the text; at the end, as here, it still gives
// ProblemSeverityUnsupported.
inline const base::ErrorPtr ErrUnsupportedOverwriteOfKeys = base::NewError("overwritting keys is unsupported");
inline const base::ErrorPtr ErrUnsupportedReceiver = base::NewError("unsupported receiver");
inline const base::ErrorPtr ErrUnsupportedSelectOperator = base::NewError("unsupported select operator");
inline const base::ErrorPtr ErrUnsupportedSuperExpression = base::NewError("unsupported super expression");
// Several texts below begin with these same words, such as "unsupported type cast". All get the
// same severity, but ContainsError treats each as its own cause.
inline const base::ErrorPtr ErrUnsupportedType = base::NewError("unsupported type");
inline const base::ErrorPtr ErrUnsupportedTypeArray = base::NewError("unsupported array type");
inline const base::ErrorPtr ErrUnsupportedTypeCast = base::NewError("unsupported type cast");
inline const base::ErrorPtr ErrUnsupportedTypeConversion = base::NewError("unsupported type conversion");
inline const base::ErrorPtr ErrUnsupportedTypeDeclaration = base::NewError("unsupported type declaration");
inline const base::ErrorPtr ErrUnsupportedTypeKind = base::NewError("unsupported type kind");
inline const base::ErrorPtr ErrUnsupportedTypeMap = base::NewError("unsupported map type");
inline const base::ErrorPtr ErrUnsupportedTypeSize = base::NewError("unsupported type size");
inline const base::ErrorPtr ErrUnsupportedTypeUnsigned = base::NewError("unsupported unsigned attribute for type");
// The word "internal" describes the variable and does not influence the severity, which follows
// from "unsupported".
inline const base::ErrorPtr ErrUnsupportedVariable = base::NewError("unsupported internal variable in forwarded expression");

// Rules of the analysed source languages (mostly Java).
inline const base::ErrorPtr ErrAbstractMethodIsNotImplemented = base::NewError("abstract method is not implemented");
// In Java, f(null) is ambiguous when both f(String) and f(Integer) exist, because neither is the
// more specific one.
inline const base::ErrorPtr ErrCallAmbiguous = base::NewError("call is ambiguous");
// Java lambdas and inner classes work on a copy of a local variable, so it must be final or never
// be reassigned.
inline const base::ErrorPtr ErrCannotAccessNonFinalLocalVariable = base::NewError("cannot access non-final local variable");
inline const base::ErrorPtr ErrCannotAssignToFinalField = base::NewError("cannot assign value to final field");
inline const base::ErrorPtr ErrCannotCallMethodAsFunction = base::NewError("cannot call method as function");
inline const base::ErrorPtr ErrCannotInheritFinalClass = base::NewError("cannot inherit from final class");
// Java allows one superclass but many interfaces, hence "classes".
// ErrUnsupportedMultipleInheritance is rated unsupported by ProblemSeverityForError, this one
// internal.
inline const base::ErrorPtr ErrCannotInheritMultipleClasses = base::NewError("cannot inherit from multiple classes");
// Without an instance of the type there is no object whose field could be read or written. The
// next value applies the same reasoning to methods.
inline const base::ErrorPtr ErrDeadField = base::NewError("field can never be used because type cannot be instantiated");
inline const base::ErrorPtr ErrDeadMemberFunction = base::NewError("method can never be called because receiver cannot be instantiated");
// A void method yields no value, so it can stand as a statement of its own but not on the right of
// an assignment.
inline const base::ErrorPtr ErrExpressionCantBeVoidMethod = base::NewError("void method can't be used as expression");
inline const base::ErrorPtr ErrIllegalModifier = base::NewError("illegal modifier");
inline const base::ErrorPtr ErrIllegalOperator = base::NewError("illegal operator");
inline const base::ErrorPtr ErrImportedNodeIsNotStatic = base::NewError("imported node is not static");
// Java needs one of them to know the length: new int[3] or new int[]{1, 2}, but not new int[]
// alone.
inline const base::ErrorPtr ErrInvalidArrayCreationExpression = base::NewError("neither dimension nor initializer specified");
// Without the suffix Java reads an int, which ends at 2147483647, so 3000000000 must be written
// 3000000000L.
inline const base::ErrorPtr ErrLiteralLongWithoutMarker = base::NewError("long integer literal does not have an 'L' suffix");
// The modifiers contradict each other: an abstract class needs a subclass to be of use, and a
// final class forbids one.
inline const base::ErrorPtr ErrModifierCantBeAbstractAndFinal = base::NewError("modifier can't be abstract and final at the same time");
// A static method is not overridden, so an abstract one would never get a body to run.
inline const base::ErrorPtr ErrModifierCantBeAbstractAndStatic = base::NewError("modifier can't be abstract and static at the same time");
// A final field is not written again, while volatile governs how threads see later writes.
inline const base::ErrorPtr ErrModifierCantBeFinalAndVolatile = base::NewError("modifier can't be final and volatile at the same time");
// The code of a native method lives outside Java, so its declaration ends without a body.
inline const base::ErrorPtr ErrNativeWithBody = base::NewError("native declarations cannot have a body");
// Contains "supported" but not "unsupported", so ProblemSeverityForError rates it internal.
inline const base::ErrorPtr ErrNoSupportedConstructor = base::NewError("no supported constructor available");
inline const base::ErrorPtr ErrObjectCreationOnAbstractClass = base::NewError("cannot instantiate an abstract class");
inline const base::ErrorPtr ErrObjectCreationOnInterface = base::NewError("cannot instantiate an interface");
inline const base::ErrorPtr ErrParameterMustHaveAName = base::NewError("parameter must have a name");
// Java compilers expect a public class Foo in Foo.java, including upper and lower case.
inline const base::ErrorPtr ErrPublicClassNameNotMatchingFileName = base::NewError("public class name does not match file name");
inline const base::ErrorPtr ErrWrongPhaseFunctionDeclarations = base::NewError("function declarations should be added in the \"resolve types\" phase instead of the \"signature\" phase of the transpiler");

// Test generation and test execution.
inline const base::ErrorPtr ErrCanOnlyGenerateUnitTestsForOneFile = base::NewError("can only generated unit tests for one file at a time");
// The limits on files, languages and packages have separate values, so a caller can tell which one
// was exceeded.
inline const base::ErrorPtr ErrCanOnlyGenerateUnitTestsForOneLanguage = base::NewError("can only generated unit tests for one language at a time");
inline const base::ErrorPtr ErrCanOnlyGenerateUnitTestsForOnePackage = base::NewError("can only generate unit tests for one package");
inline const base::ErrorPtr ErrExpectedProblemButGotNone = base::NewError("expected problem but got none");
inline const base::ErrorPtr ErrInternalPartialTestExecutionFailure = base::NewError("internal partial test execution error");
inline const base::ErrorPtr ErrInternalUnitTestCompilationFailure = base::NewError("internal unit test compilation error");
// Separate from compilation, since a test that does not compile never runs. ErrUnitTestFailed
// differs from both: there the test ran and an assertion did not hold.
inline const base::ErrorPtr ErrInternalUnitTestExecutionFailure = base::NewError("internal unit test execution error");
// Either return data or a problem is enough by this text; only a test case with neither is
// refused.
inline const base::ErrorPtr ErrNoReturnArgumentDataAndNoProblem = base::NewError("test case does not have any return argument data but also no problem");
inline const base::ErrorPtr ErrSuccessfulUnitTestHasNoCoverage = base::NewError("successful unit test has no coverage");
inline const base::ErrorPtr ErrTestCaseTypeNotFound = base::NewError("test case type not found");
inline const base::ErrorPtr ErrTestGenerationFieldValueUndefined = base::NewError("value of field is undefined in test data");
// Both conditions belong to it: without a setter, reflection could still write the field, so the
// missing setter alone is not this failure.
inline const base::ErrorPtr ErrTestGenerationNoSetterAndReflectionDisabled = base::NewError("couldn't find setter and reflection is disabled");
inline const base::ErrorPtr ErrTestGenerationOutOfMemoryWithProgramData = base::NewError("out of memory for program data during test generation");
inline const base::ErrorPtr ErrTestGenerationTimedOut = base::NewError("test generation timed out");
inline const base::ErrorPtr ErrTestGenerationWithoutMockGenerator = base::NewError("mock generator is not defined");
inline const base::ErrorPtr ErrUnitTestFailed = base::NewError("unit test failed an assertion");
// Concerns running a test; ErrTestGenerationTimedOut concerns producing it.
inline const base::ErrorPtr ErrUnitTestTimedOut = base::NewError("unit test timed out");
// Although it stands outside the group above, its text contains "unsupported" and so gets
// ProblemSeverityUnsupported.
inline const base::ErrorPtr ErrUnsupportedTestStyle = base::NewError("unsupported unit test style");
inline const base::ErrorPtr ErrValidateFunctionNotFound = base::NewError("validate function not found");

// The symbolic execution engine: its own failures and broken invariants.
inline const base::ErrorPtr ErrCannotMarshal = base::NewError("cannot marshal");
// SMT-LIB version 2 is the common input language of SMT solvers. A search for ErrCannotMarshal
// does not find this narrower value.
inline const base::ErrorPtr ErrCannotMarshalSMTLibv2Formula = base::NewError("cannot marshal SMTLibv2 formula");
inline const base::ErrorPtr ErrCannotSolvePath = base::NewError("cannot solve path");
inline const base::ErrorPtr ErrCannotUnmarshal = base::NewError("cannot unmarshal");
// The same test run on the same code should end the same way, so two different problems for it
// contradict each other.
inline const base::ErrorPtr ErrIdenticalTestsWithDifferentProblems = base::NewError("identical tests with different problems");
inline const base::ErrorPtr ErrNoProblemForPathResult = base::NewError("no problem for path result");
inline const base::ErrorPtr ErrPathIsEmpty = base::NewError("path is empty");
// UNSAT means that no input can satisfy the conditions together, as with x > 5 and x < 3.
// ErrCannotSolvePath does not claim that.
inline const base::ErrorPtr ErrPathIsUNSAT = base::NewError("path is UNSAT");
inline const base::ErrorPtr ErrPathParameterAlreadyDefined = base::NewError("path parameter already defined");
inline const base::ErrorPtr ErrUnexpectedAdditionalConstraint = base::NewError("unexpected additional constraint");
inline const base::ErrorPtr ErrUnexpectedFlow = base::NewError("unexpected flow");
inline const base::ErrorPtr ErrUnknownFlow = base::NewError("unknown flow");
inline const base::ErrorPtr ErrUnknownOptimization = base::NewError("unknown optimization");
inline const base::ErrorPtr ErrUnknownPathResult = base::NewError("unknown path result");
inline const base::ErrorPtr ErrUnknownPhase = base::NewError("unknown phase");
inline const base::ErrorPtr ErrUnknownScopeLevel = base::NewError("unknown scope level");
inline const base::ErrorPtr ErrUnknownVariable = base::NewError("unknown variable");
inline const base::ErrorPtr ErrVariableNotInParameterList = base::NewError("variable not found in parameter list");

// The language server.
inline const base::ErrorPtr ErrNoWorkspaceForFile = base::NewError("file does not have a workspace");
// In the Language Server Protocol a client requests "shutdown" first and then notifies "exit". A
// notification gets no response, so this cannot be sent back as the answer to one.
inline const base::ErrorPtr ErrReceivedExitNotificationWithoutShutdownRequest = base::NewError("received an \"exit\" notification without a preceding \"shutdown\" request");
// Once shutdown was requested, the protocol expects only the "exit" notification from the client.
inline const base::ErrorPtr ErrUnexpectedRequestAfterShutdown = base::NewError("unexpected request after shutdown");

// Ends of a command-line run that are no failures: the exit status is 0.
inline const base::ErrorPtr ErrHelp = base::NewError("help got displayed");
// Like the other two values here this is a non-null error, so a plain null test takes it for a
// failure. Code that derives the exit status has to look for these first.
inline const base::ErrorPtr ErrVersion = base::NewError("version got displayed");
// IsCriticalProblem does not know this exception: like other errors that are not a Problem, it
// counts as critical there.
inline const base::ErrorPtr ErrCmdExit = base::NewError("this is not an error, we simply want to exit the command");

// Messages of the problems that report possible runtime failures or limits of
// the exploration. These are texts, not error values.
inline constexpr std::string_view RuntimeExceptionAssertionViolation = "assert condition violated";
// Neither this nor the assertion message is in criticalMessages in problem.cpp, so
// IsCriticalProblem is false for a Problem with this Text.
inline constexpr std::string_view RuntimeExceptionAssumptionViolation = "assume condition violated";
// Listed in criticalMessages, where the whole Text is compared: "divide by zero" is critical in a
// Problem, but the same words with anything added are not.
inline constexpr std::string_view RuntimeExceptionDivideByZero = "divide by zero";
inline constexpr std::string_view RuntimeExceptionGlobalBufferOverflow = "global buffer overflow";
// Heap, global and stack overflows are told apart, as AddressSanitizer does, and each needs its
// own entry in criticalMessages.
inline constexpr std::string_view RuntimeExceptionHeapBufferOverflow = "heap buffer overflow";
inline constexpr std::string_view RuntimeExceptionIndexOutOfRange = "index out of range";
// Reports a limit of the exploration, not a failure of the analysed code, and is not critical; the
// same holds for the recursion message below.
inline constexpr std::string_view RuntimeExceptionMaxLoopDepthReached = "test generation stopped because the maximum loop depth was reached";
inline constexpr std::string_view RuntimeExceptionMaxRecursionDepthReached = "test generation stopped because the maximum recursion depth was reached";
inline constexpr std::string_view RuntimeExceptionLengthOutOfRange = "length out of range";
inline constexpr std::string_view RuntimeExceptionMemoryOutOfBound = "memory error: out of bound pointer";
// Critical as well. Languages differ here: Go panics on a shift by -1, while Java uses only the
// low bits of the amount, so for an int 1 << -1 equals 1 << 31.
inline constexpr std::string_view RuntimeExceptionNegativeShift = "negative shift amount";
inline constexpr std::string_view RuntimeExceptionNilDereference = "nil dereference";
// The overflow messages from here to the cast are not in criticalMessages. In a Java int,
// 2147483647 + 1 wraps to -2147483648 and the program runs on.
inline constexpr std::string_view RuntimeExceptionOverflowAddition = "overflow of addition";
// With signed 32-bit numbers this happens in one case: -2147483648 / -1 would be 2147483648, one
// above the maximum.
inline constexpr std::string_view RuntimeExceptionOverflowDivision = "overflow of division";
inline constexpr std::string_view RuntimeExceptionOverflowMultiplication = "overflow of multiplication";
// The same edge as in division: the negation of -2147483648 does not fit into 32 signed bits.
inline constexpr std::string_view RuntimeExceptionOverflowNegation = "overflow of negation";
inline constexpr std::string_view RuntimeExceptionOverflowSubtraction = "overflow of subtraction";
// For example, 300 cast to a Java byte keeps the low eight bits and becomes 44.
inline constexpr std::string_view RuntimeExceptionOverflowCast = "overflow of cast";
inline constexpr std::string_view RuntimeExceptionSegmentationFault = "segmentation fault";
inline constexpr std::string_view RuntimeExceptionStackBufferOverflow = "stack buffer overflow";
inline constexpr std::string_view RuntimeExceptionStackBufferUnderflow = "stack buffer underflow";
// Critical through its entry in criticalMessages. A new message for a fault of this kind needs an
// entry there too, or a Problem that carries it counts as not critical.
inline constexpr std::string_view RuntimeExceptionUseAfterFree = "use after free";

// The message of the problem that reports code no path reaches.
inline constexpr std::string_view StaticProblemUnreachableCode = "unreachable code";

}  // namespace quillmark::model::errors
