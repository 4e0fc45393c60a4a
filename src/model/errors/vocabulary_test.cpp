/*
 * Checks that texts used to identify problems are pairwise different within two separate groups:
 * error objects, compared through the string that Message() returns, and plain string constants,
 * compared directly. A single test handles both in turn, each from a hand-written array held in
 * the test body. The error pass counts how often each text turns up, so it can print the one that
 * repeats, while the constant pass only compares a set's size with the array's. The groups are
 * never compared with each other, so a text shared between an error and a constant passes.
 */
#include "model/errors/vocabulary.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/ast/location/location.h"

namespace quillmark::model::errors {
namespace {

// Since ContainsError matches equal texts, two values with one text would be
// indistinguishable.
TEST(Vocabulary, EveryValueHasItsOwnText) {
  using namespace ast::location;  // NOLINT: the location module's values share the rule
  // The list is written out by hand, so a new error value takes part in the check only once it is
  // added here. Each value must appear exactly once: naming the same one twice gives the same text
  // twice and fails just as two clashing values would. Order has no effect on whether the test
  // passes, only on which of two clashing entries is met second. Names from the location namespace
  // can stand here unqualified because of the using directive above.
  const base::ErrorPtr values[] = {
      ErrArgumentIsNil, ErrCachePathIsEmpty, ErrCyclicDependency,
      ErrDuplicateEntry, ErrEmptyStack, ErrExitStatusIsNotZero,
      ErrFormatterIndentationCannotBeNegative, ErrIncompleteUnicodeSequence, ErrInvalidAST,
      ErrInvalidArraySize, ErrInvalidColumn, ErrInvalidEncodingForData,
      ErrInvalidFilter, ErrInvalidGitURL, ErrInvalidLine,
      ErrInvalidOperation, ErrInvalidRegex, ErrJavaBinaryNeededForParsing,
      ErrMalformedData, ErrMissingContextObject, ErrNoSuchFileOrDirectory,
      ErrNodeNotDefined, ErrNotAPathOffset, ErrNotImplemented,
      ErrOptimizationCausedInvalidAST, ErrProjectConfigurationPredefinesInvalidCharacters, ErrRecoverPanic,
      ErrRepositoryCannotBeFound, ErrSysCallBadFileDescriptor, ErrTooManyResults,
      ErrUnexpectedInterface, ErrUnexpectedNil, ErrValidation,
      ErrCallsShouldBeNilIfEmpty, ErrCatchShouldBeNilIfEmpty, ErrDefaultClauseMustHaveNilExpressions,
      ErrEmptyButNotNil, ErrEmptyExpressions, ErrImplementsShouldBeNilIfEmpty,
      ErrInheritsShouldBeNilIfEmpty, ErrParametersShouldBeNilIfEmpty, ErrReturnsShouldBeNilIfEmpty,
      ErrStatementBlockIsNil, ErrThrowsShouldBeNilIfEmpty, ErrTypeParametersShouldBeNilIfEmpty,
      ErrMissingBody, ErrMissingBodyOrAbstractModifer, ErrMissingCatchOrFinally,
      ErrMissingCondition, ErrMissingDefaultValueForFinalStaticMember, ErrMissingEnumCompanion,
      ErrMissingEnumCompanionFunction, ErrMissingExpression, ErrMissingField,
      ErrMissingIndexType, ErrMissingInherits, ErrMissingKey,
      ErrMissingLength, ErrMissingName, ErrMissingOuterClass,
      ErrMissingReceiver, ErrMissingReturnStatement, ErrMissingReturnType,
      ErrMissingType, ErrMissingTypeParameters, ErrMissingValue,
      ErrMissingVariadicParameter, ErrCallHasIncorrectAmountOfParameters, ErrCallHasIncorrectAmountOfTypeParameters,
      ErrCannotBeNegative, ErrElementIsNotDefined, ErrEnsureNotNilOfNonNilableExpression,
      ErrExactlyOneArgumentAllowed, ErrFormatTypeCastOfUnexpectedType, ErrFunctionNotConcrete,
      ErrFunctionTypeCantHaveBody, ErrFunctionTypeCantHaveOtherModifiers, ErrIncorrectAmountOfReturnArguments,
      ErrInheritsIsCyclic, ErrInitializerCannotTakeArgumentOrReturn, ErrInvalidMemberNameLeadingAt,
      ErrInvalidNameAtCharacterNotAtBeginning, ErrInvalidVariableNameStartsWithAtCharacter, ErrInvalidVariadicParameterPosition,
      ErrLiteralHasDifferentSize, ErrMethodNameIsInvalid, ErrMisplacedFunctionDeclaration,
      ErrMixedNotation, ErrModifierCantBeInterfaceAndNotAbstract, ErrNameAlreadyDefined,
      ErrNamesAndValuesHaveDifferentLength, ErrNotTheSameIndexType, ErrNotTheSameSize,
      ErrNotTheSameType, ErrOnlyOneDefaultClauseAllowed, ErrSelfReferentialTypeReference,
      ErrSingleAssignmentShouldBeAssignmentExpression, ErrStatementReturnMustBeLastStatement, ErrSubpackageCannotBeDeclaredInPackage,
      ErrTypeDoesNotSupportNilValues, ErrTypeGenericParameterNotConcrete, ErrTypeHasPrimitiveWithSizeZero,
      ErrUnusedExpression, ErrNotABooleanType, ErrNotABooleanValue,
      ErrNotACall, ErrNotACatch, ErrNotAClassOrInterfaceType,
      ErrNotAClauseCase, ErrNotADeclaration, ErrNotAFunction,
      ErrNotAFunctionalInterface, ErrNotAKeyValueExpression, ErrNotALiteral,
      ErrNotALiteralComposite, ErrNotAMethod, ErrNotAMockEntry,
      ErrNotAPackage, ErrNotAStatement, ErrNotAStatementBlock,
      ErrNotAStaticVariable, ErrNotAStringType, ErrNotAType,
      ErrNotATypeArray, ErrNotATypeGenericInstance, ErrNotATypeGenericParameter,
      ErrNotATypeNamed, ErrNotATypePointer, ErrNotATypePrimitive,
      ErrNotATypeReference, ErrNotATypeStruct, ErrNotAVariable,
      ErrNotAnEnclosingType, ErrNotAnEnumCompanion, ErrNotAnExpression,
      ErrNotAnIdentifier, ErrNotAnIntegerValue, ErrNotAnInterface,
      ErrTypeNotDefined, ErrTypeParameterNotDefined, ErrUndefinedSymbol,
      ErrUnknownEnumerator, ErrUnknownField, ErrUnknownFunction,
      ErrUnknownGlobal, ErrUnknownIdentifier, ErrUnknownImport,
      ErrUnknownKind, ErrUnknownLocation, ErrUnknownNode,
      ErrUnknownNodeType, ErrUnknownOperator, ErrUnknownSelector,
      ErrUnknownType, ErrUnknownTypeKind, ErrUnresolvedType,
      ErrUnsupportedASTNode, ErrUnsupportedAccess, ErrUnsupportedAllocation,
      ErrUnsupportedAppendArguments, ErrUnsupportedAppendCollection, ErrUnsupportedAssignment,
      ErrUnsupportedBody, ErrUnsupportedCollection, ErrUnsupportedConstraint,
      ErrUnsupportedCyclicTypeDependency, ErrUnsupportedDataType, ErrUnsupportedExceptionType,
      ErrUnsupportedFileKind, ErrUnsupportedImplementsType, ErrUnsupportedIndexOperator,
      ErrUnsupportedInheritanceType, ErrUnsupportedInterfaceField, ErrUnsupportedMultipleInheritance,
      ErrUnsupportedNode, ErrUnsupportedOperand, ErrUnsupportedOperator,
      ErrUnsupportedOptimization, ErrUnsupportedOverwriteOfKeys, ErrUnsupportedReceiver,
      ErrUnsupportedSelectOperator, ErrUnsupportedSuperExpression, ErrUnsupportedType,
      ErrUnsupportedTypeArray, ErrUnsupportedTypeCast, ErrUnsupportedTypeConversion,
      ErrUnsupportedTypeDeclaration, ErrUnsupportedTypeKind, ErrUnsupportedTypeMap,
      ErrUnsupportedTypeSize, ErrUnsupportedTypeUnsigned, ErrUnsupportedVariable,
      ErrAbstractMethodIsNotImplemented, ErrCallAmbiguous, ErrCannotAccessNonFinalLocalVariable,
      ErrCannotAssignToFinalField, ErrCannotCallMethodAsFunction, ErrCannotInheritFinalClass,
      ErrCannotInheritMultipleClasses, ErrDeadField, ErrDeadMemberFunction,
      ErrExpressionCantBeVoidMethod, ErrIllegalModifier, ErrIllegalOperator,
      ErrImportedNodeIsNotStatic, ErrInvalidArrayCreationExpression, ErrLiteralLongWithoutMarker,
      ErrModifierCantBeAbstractAndFinal, ErrModifierCantBeAbstractAndStatic, ErrModifierCantBeFinalAndVolatile,
      ErrNativeWithBody, ErrNoSupportedConstructor, ErrObjectCreationOnAbstractClass,
      ErrObjectCreationOnInterface, ErrParameterMustHaveAName, ErrPublicClassNameNotMatchingFileName,
      ErrWrongPhaseFunctionDeclarations, ErrCanOnlyGenerateUnitTestsForOneFile, ErrCanOnlyGenerateUnitTestsForOneLanguage,
      ErrCanOnlyGenerateUnitTestsForOnePackage, ErrExpectedProblemButGotNone, ErrInternalPartialTestExecutionFailure,
      ErrInternalUnitTestCompilationFailure, ErrInternalUnitTestExecutionFailure, ErrNoReturnArgumentDataAndNoProblem,
      ErrSuccessfulUnitTestHasNoCoverage, ErrTestCaseTypeNotFound, ErrTestGenerationFieldValueUndefined,
      ErrTestGenerationNoSetterAndReflectionDisabled, ErrTestGenerationOutOfMemoryWithProgramData, ErrTestGenerationTimedOut,
      ErrTestGenerationWithoutMockGenerator, ErrUnitTestFailed, ErrUnitTestTimedOut,
      ErrUnsupportedTestStyle, ErrValidateFunctionNotFound,
      ErrEmptyLineOrColumn, ErrEmptyStatement, ErrEmptyStatements,
      ErrCannotMarshal, ErrCannotMarshalSMTLibv2Formula, ErrCannotSolvePath,
      ErrCannotUnmarshal, ErrIdenticalTestsWithDifferentProblems, ErrNoProblemForPathResult,
      ErrPathIsEmpty, ErrPathIsUNSAT, ErrPathParameterAlreadyDefined,
      ErrUnexpectedAdditionalConstraint, ErrUnexpectedFlow, ErrUnknownFlow,
      ErrUnknownOptimization, ErrUnknownPathResult, ErrUnknownPhase,
      ErrUnknownScopeLevel, ErrUnknownVariable, ErrVariableNotInParameterList,
      ErrNoWorkspaceForFile, ErrReceivedExitNotificationWithoutShutdownRequest, ErrUnexpectedRequestAfterShutdown,
  };
  // Maps each text to the number of entries that have produced it so far. Keys are compared as
  // whole strings, so texts that differ only in case or in a trailing space count as different,
  // and so does a text that merely contains another.
  std::map<std::string, int> seen;
  // Iterating by const reference avoids copying the pointer object for each entry.
  for (const auto& v : values) {
    // The pointer is dereferenced on the next line, so a null entry has to stop the test here.
    // ASSERT_NE returns from the whole test body, which means that later values and the string
    // constants below are not checked in that run.
    ASSERT_NE(v, nullptr);
    // Indexing the map inserts a missing text with count 0, so the increment gives 1 on first
    // sight and passes. A second value with the same text gives 2 and fails, and a third gives 3
    // and fails again, so three equal texts report two failures. EXPECT_EQ lets the loop go on, so
    // one run can show several clashes. The streamed text is needed because the counts alone would
    // not tell which message repeats.
    EXPECT_EQ(++seen[v->Message()], 1) << v->Message();
  }

  // These constants are text themselves rather than error objects, so they need no null check or
  // Message() call. As with the errors, a new constant is covered only when listed here, and
  // listing one twice makes the test fail.
  const std::string_view messages[] = {
      RuntimeExceptionAssertionViolation, RuntimeExceptionAssumptionViolation,
      RuntimeExceptionDivideByZero, RuntimeExceptionGlobalBufferOverflow,
      RuntimeExceptionHeapBufferOverflow, RuntimeExceptionIndexOutOfRange,
      RuntimeExceptionMaxLoopDepthReached, RuntimeExceptionMaxRecursionDepthReached,
      RuntimeExceptionLengthOutOfRange, RuntimeExceptionMemoryOutOfBound,
      RuntimeExceptionNilDereference, RuntimeExceptionOverflowAddition,
      RuntimeExceptionOverflowDivision, RuntimeExceptionOverflowMultiplication,
      RuntimeExceptionOverflowNegation, RuntimeExceptionOverflowSubtraction,
      RuntimeExceptionOverflowCast, RuntimeExceptionSegmentationFault,
      RuntimeExceptionStackBufferOverflow, RuntimeExceptionStackBufferUnderflow,
      RuntimeExceptionUseAfterFree,
      StaticProblemUnreachableCode,
  };
  // The set orders views by their characters, not by their addresses, so two separate constants
  // with equal text collapse into one element. The range constructor drops such duplicates
  // silently, which is what the size comparison relies on.
  std::set<std::string_view> distinct(std::begin(messages), std::end(messages));
  // With 22 entries listed, one pair of equal texts leaves 21 elements and the comparison fails.
  // The failure shows only the two sizes, so the repeated text has to be looked up in the
  // constants. Taking the expected number from the array keeps it right when entries are added or
  // removed.
  EXPECT_EQ(distinct.size(), std::size(messages));
}

}  // namespace
}  // namespace quillmark::model::errors
