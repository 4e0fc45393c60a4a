// The class rules of the engine. A pointer to a class may hold an object of
// any subclass (an upcast keeps the object as it is), while the encoding of
// a field read, a field write, a method call and the decoding of an answer
// are written for the pointer's own class. These functions decide which
// classes such a pointer may hold on a path and what follows for each of
// those four; they change nothing themselves: the encoder, the engine and
// the decoder act on what they decide (follow the object's class, end the
// path as unsupported, constrain the object to its class, refuse a value).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/ast/kinds.h"
#include "model/ast/resolve.h"
#include "model/smtlib/term.h"
#include "symbolicexecution/path.h"

namespace quillmark::symbolicexecution {

class Path;

// ---- Which classes a pointer may hold ----

// The classes strictly below c of the objects the path allocated.
[[nodiscard]] base::Result<std::vector<model::ast::TypeStructPtr>> allocatedClassesBelow(
    Path& path, const model::ast::TypeStructPtr& c);
// The registered classes (path.typesSorted) that inherit from the class a
// pointer of typ points to, in registration order; empty when typ is no
// pointer to a class (an interface and a boxed pointer included).
[[nodiscard]] base::Result<std::vector<model::ast::TypePtr>> smtLibv2RegisteredSubclasses(
    Path& path, const model::ast::TypePtr& typ);

// ---- Instances of generic classes ----

// The instance pointee resolves to when it is one of a generic class (no
// interface), with wildcards among its arguments (AbstractBuilder<?, ?>) or
// not (AbstractBuilder<Hex, Builder>, the type of a parameter the class's
// own type parameters name); null otherwise. A pointer to it may hold an
// object of a subclass, which carries the class as an instance with the
// arguments its extends clause binds: a builder passing itself to the
// constructor that takes its generic parent.
[[nodiscard]] base::Result<model::ast::TypeGenericInstancePtr> classInstanceOf(Path& path,
                                                                               const model::ast::TypePtr& pointee);
// The part of object (an object of the non-generic class owner) that is an
// instance of wildcard's generic class whose arguments wildcard admits,
// reached through parts of non-generic classes, with that instance's type;
// an empty term when there is none.
struct InstancePart {
  model::smtlib::TermPtr term;
  model::ast::TypePtr type;
};
[[nodiscard]] base::Result<InstancePart> instancePart(Path& path, const model::ast::TypePtr& owner,
                                                      model::ast::TypeStruct& ownerStruct,
                                                      model::ast::TypeGenericInstance& wildcard,
                                                      const model::smtlib::TermPtr& object);

// ---- Field reads ----

// The part of class ancestor inside object, an object of the class owner:
// (* (<owner>.@<p1> object)), then (* (<p1>.@<p2> …)) down to that class.
// Null when no chain of class parts leads there (a part of a generic
// instance, whose contents have a constructor of their own, is not
// followed).
[[nodiscard]] base::Result<model::smtlib::TermPtr> ancestorPart(Path& path, const model::ast::TypePtr& owner,
                                                                const model::ast::TypeStruct& ownerStruct,
                                                                const std::string& ancestor,
                                                                const model::smtlib::TermPtr& object);
// A field read through a pointer to a class (or to a generic instance with
// wildcards): the pointer may hold an object of a registered subclass, whose
// field lives in its part of that class. The read follows the object's own
// class:
// (ite (is-<sub> o) (<class>.f <part of sub>) … own), own being the read of
// an object of the class itself.
[[nodiscard]] base::Result<model::smtlib::TermPtr> selectThroughObjectClass(
    Path& path, const model::ast::TypePtr& pointerType, const model::ast::TypePtr& structType,
    const std::string& selector, const model::smtlib::TermPtr& object, model::smtlib::TermPtr own);

// ---- Field writes ----

// The class a write through the select's element rebuilds: the class its
// pointer type points to, or the class of the generic instance with
// wildcards it points to (null for anything else, interfaces included).
[[nodiscard]] base::Result<model::ast::TypeStructPtr> classWrittenThrough(Path& path,
                                                                          const model::ast::ExpressionSelect& s);
// Whether the function running on the path has a this of its class itself:
// constructors (with their shadows) and initializers run on a new object or
// on the part of one.
[[nodiscard]] base::Result<bool> thisIsOfItsOwnClass(Path& path);
// Whether e is a version of the variable this.
[[nodiscard]] bool isThis(const model::ast::ExpressionPtr& e);
// (* element) == c{element.f, …}: the object element points to is one of
// class c itself, not of a subclass. isClassTest recognises the form, which
// the encoder reads as a test of the object's class.
// as, when set, is the type of the rebuilt object (the generic instance a
// pointer to c's instance names).
[[nodiscard]] model::ast::ExpressionPtr isExactlyOfClass(Path& path, const model::ast::ExpressionPtr& element,
                                                         const model::ast::TypeStructPtr& c,
                                                         const model::ast::TypePtr& as = nullptr);
[[nodiscard]] bool isClassTest(const model::ast::ExpressionBinary& b);
// Whether the path knows that the object element points to is one of class
// c itself: a part of an object (x.@P, and the receiver of a method running
// on a part), or an object the path made as c (Path::exactObjects, directly
// or through a copy of its pointer, Path::madeObjectOrigins). The class test
// of such an object holds on the path without a question.
[[nodiscard]] base::Result<bool> knownExactlyOfClass(Path& path, const model::ast::ExpressionPtr& element,
                                                     const model::ast::TypeStructPtr& c);
// The same from the value alone, as the encoder may ask long after the step
// that made it: a part (x.@P or a version of Path::partVersions) or a
// memory object of Path::exactObjects made as c.
[[nodiscard]] base::Result<bool> valueIsExactlyOfClass(Path& path, const model::ast::ExpressionPtr& element,
                                                       const model::ast::TypeStruct& c);

// ---- Method calls ----

// Whether the receiver of a call is a part of an object (an inherited
// method, super.m()), the nil check around it aside.
[[nodiscard]] bool onInheritedPart(const model::ast::ExpressionPtr& receiver);
// Whether a call of callee on receiver may run another method than callee:
// the receiver's pointer may hold an object of a class the path allocated
// that overrides it. Parts of objects are of their class itself; private
// and static methods are not overridden (a method of a private class reads
// as private whatever it was written with, and counts as overridable).
[[nodiscard]] base::Result<bool> callMayRunAnOverride(Path& path, const model::ast::ExpressionPtr& receiver,
                                                      const model::ast::Function& callee);
// Whether method f, run on a part of an object, can let its receiver out as
// a value (compared, passed, stored, or returned on some paths only), itself
// or through the methods it calls on it: there the receiver is the part,
// where the program has the object itself.
[[nodiscard]] base::Result<bool> letsReceiverOut(Path& path, const model::ast::Function& f);
// Whether method f gives its receiver back on every return (this, (B) this,
// or such a method's result on this or a part of it) and lets it out no
// other way: called on a part, its result is the object itself.
[[nodiscard]] base::Result<bool> returnsItsReceiver(Path& path, const model::ast::Function& f);

// ---- Methods of abstract classes ----

// How an instance method of an abstract class is explored: on an object of
// a concrete class of the same package that inherits it (the first by name),
// through a forwarder that calls the method on that object. Without such a
// class, subclass is null and refusal says why.
struct InheritedEntry {
  model::ast::TypeStructPtr subclass;
  // The forwarder: a method of the subclass, named as the inherited method,
  // whose body calls it on the object's part of the abstract class.
  model::ast::FunctionPtr forwarder;
  // For a generic abstract class: the method as its tests report it, with
  // the types the subclass binds in place of the class's type parameters.
  model::ast::FunctionPtr reported;
  model::ast::Types typeArguments;
  std::string refusal;
};
[[nodiscard]] base::Result<InheritedEntry> inheritedEntry(model::ast::Scope& scope,
                                                          const model::ast::TypeStructPtr& abstractClass,
                                                          const model::ast::FunctionPtr& method);

// A call made on the analysed object (the receiver of the analysed function,
// or of a method running on it or on one of its parts), with the method Java
// runs for it: the one the object's own class resolves, on the part of the
// object that declares it.
struct ObjectCall {
  // Whether the call's receiver is the running method's own object.
  bool onObject = false;
  // The method that runs and its receiver value; null when it is the callee
  // on the call's own receiver.
  model::ast::FunctionPtr runs;
  model::ast::ExpressionPtr receiver;
  // Set when the engine cannot tell which method runs: the path ends as
  // unsupported with this error.
  base::ErrorPtr unresolved;
};
// The dispatch of a call of callee on receiver made in a frame that runs on
// the analysed object, whose class is objectClass and whose value is object.
[[nodiscard]] base::Result<ObjectCall> dispatchOnObject(Path& path, const model::ast::TypeStructPtr& objectClass,
                                                        const model::ast::ExpressionPtr& object,
                                                        const model::ast::ExpressionPtr& receiver,
                                                        const model::ast::Call& call,
                                                        const model::ast::FunctionPtr& callee);

// A call made in a frame that may run on an object under construction: the
// shadow constructor a constructor runs on the object it allocated, a call
// on the receiver of a frame that runs on such an object, and the method
// Java runs for it. Only an override that never uses its receiver is run in
// place of the callee (a factory method such as newCodec()): during the
// constructor chain the parts of the object live in the callers' frames, so
// a receiver it used would not see their writes. Such a call stays as it
// was (an abstract callee refused).
struct ConstructedCall {
  // The record of the callee's frame; null where the callee does not run on
  // the object.
  std::shared_ptr<const Path::Constructed> frame;
  // The override that runs and its receiver value; null when it is the
  // callee on the call's own receiver.
  model::ast::FunctionPtr runs;
  model::ast::ExpressionPtr receiver;
};
// receiver is the call's receiver expression, value its value.
[[nodiscard]] base::Result<ConstructedCall> dispatchOnConstructedObject(Path& path,
                                                                        const model::ast::ExpressionPtr& receiver,
                                                                        const model::ast::ExpressionPtr& value,
                                                                        model::ast::Call& call,
                                                                        const model::ast::FunctionPtr& callee);

// A call on an object this path made itself (Path::exactObjects): through a
// pointer to it, or on the receiver of a method that runs on a part of it
// (an inherited method called on it, and methods that method calls on its
// receiver). The object's class is known exactly, so the call runs what that
// class resolves, on the object or on its part of the declaring class. An
// override that runs on a part, or from a method that holds a part as a copy,
// must read no more of its receiver than its fields: a write through the
// object would not reach the copy. Anything else stays as it was (an
// abstract callee refused, an override an allocated subclass may run ends
// the path as unsupported).
struct MadeObjectCall {
  // The method that runs and its receiver value; null when it is the callee
  // on the call's own receiver.
  model::ast::FunctionPtr runs;
  model::ast::ExpressionPtr receiver;
};
// receiver is the call's receiver expression as written, value its value.
[[nodiscard]] base::Result<MadeObjectCall> dispatchOnMadeObject(Path& path, const model::ast::ExpressionPtr& receiver,
                                                                const model::ast::ExpressionPtr& value,
                                                                const model::ast::Call& call,
                                                                const model::ast::FunctionPtr& callee);

struct InterfaceCall {
  // The method that runs and its receiver value; null when the call stays
  // the interface's.
  model::ast::FunctionPtr runs;
  model::ast::ExpressionPtr receiver;
  // For a default method: the value holds an object of a known class that
  // declares the method nowhere else (its classes, the classes below it made
  // on the path, its other interfaces), so the interface's own body is what
  // the language runs.
  bool keepsDefault = false;
};
// The dispatch of a call of callee, a method of an interface, on value: a
// value this path made from an object of a class (Path::interfaceOrigins)
// runs that class's own declaration of the method, on the object, where it
// has the callee's parameters and results and no object of a subclass made
// on the path may override it. The method of a generic interface is compared
// with the types the call's type arguments bind (the interface's own type
// parameters only). Anything else stays the interface's call.
[[nodiscard]] base::Result<InterfaceCall> dispatchOnInterfaceValue(Path& path, model::ast::Call& call,
                                                                   const model::ast::ExpressionPtr& value,
                                                                   const model::ast::Function& callee);

// ---- Instance tests ----

// The class a value of type valueType holds an object of, or below it: a
// pointer to a class that is no interface and has no type parameters; null
// for any other type (the instance test of such a value is not decided).
[[nodiscard]] base::Result<model::ast::TypeStructPtr> instanceTestedClass(Path& path,
                                                                          const model::ast::TypePtr& valueType);
// Whether an object of class or interface s is an instance of target: s is
// target, inherits from it or implements it, or target is Object; false for a
// target that is no class or interface without type parameters; nullopt when
// a parent on the way cannot be resolved.
[[nodiscard]] base::Result<std::optional<bool>> isInstanceOfType(Path& path, const model::ast::TypeStruct& s,
                                                                 const model::ast::TypePtr& target);
// The encoding of `object instanceof target`, where object (encoded as
// term) is a pointer to an object of the class tested, or below it (see
// instanceTestedClass). The registered classes at or below tested are the
// objects the pointer may hold (the assertion in `restriction`: a class
// registered later, an array or a value of a generic class is none of
// them); the test holds for a pointer that is not nil and holds one of them
// whose class is target or inherits from it. A class whose parents cannot
// all be resolved is left out of both.
struct InstanceTest {
  model::smtlib::TermPtr test;
  model::smtlib::TermPtr restriction;
};
[[nodiscard]] base::Result<InstanceTest> encodeInstanceTest(Path& path, const model::ast::TypeStruct& tested,
                                                            const model::ast::TypePtr& target,
                                                            const model::smtlib::TermPtr& term);

// ---- Objects given as inputs ----

// The class of text when an input declared as typ may hold a text: typ is a
// pointer to the root class Object and the program knows the text class.
// The class is registered on the path; null for any other type.
[[nodiscard]] base::Result<model::ast::TypePtr> textAnObjectInputMayHold(Path& path, const model::ast::TypePtr& typ);
// The array of bytes, as the translation types byte[].
[[nodiscard]] const model::ast::TypePtr& bytesType();
// What an input declared as typ may hold besides a plain object: for a
// pointer to Object, the text class and the array of bytes (both registered
// on the path); nothing for any other type.
[[nodiscard]] base::Result<std::vector<model::ast::TypePtr>> typesAnObjectInputMayHold(Path& path,
                                                                                       const model::ast::TypePtr& typ);
// Whether typ is a pointer to the root class Object.
[[nodiscard]] base::Result<bool> isRootClassValue(Path& path, const model::ast::TypePtr& typ);
// The text class when a call of callee on receiver, a value declared as
// Object, would run the text class's own method if the value held a text;
// null otherwise.
[[nodiscard]] base::Result<model::ast::TypePtr> textOverridesCallOnObject(Path& path,
                                                                          const model::ast::ExpressionPtr& receiver,
                                                                          const model::ast::Function& callee);

// ---- Decoding ----

// Whether constructor, the Any constructor an answer gives the object
// behind a pointer of type pointer, is that of a registered subclass of the
// pointer's class rather than of the class itself.
[[nodiscard]] base::Result<bool> isRegisteredSubclassObject(Path& path, const model::ast::TypePtr& pointer,
                                                            const std::string& constructor);

}  // namespace quillmark::symbolicexecution
