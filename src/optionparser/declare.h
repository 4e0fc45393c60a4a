// How a program declares the records the option parser reads.
//
// A declared record lists its fields once, in declaration order, in a static
// function Fields() that returns a FieldList; every entry names the field,
// gives its tag text and points at the member, from which the field's kind
// and accessor are derived:
//
//   struct Options {
//     bool Verbose = false;
//     std::vector<std::string> Include;
//     static const optionparser::FieldList& Fields() {
//       static const optionparser::FieldList fields = {
//           optionparser::Field("Verbose", R"(short:"v" long:"verbose" description:"Talk more.")",
//                               &Options::Verbose),
//           optionparser::Field("Include", R"(long:"include")", &Options::Include),
//       };
//       return fields;
//     }
//   };
//
// A field whose type is itself a declared record (by value, or as a
// std::shared_ptr that the parser fills when it is null) is a nested record:
// a group, a command, positional arguments, or options merged in place,
// depending on its tag. Fields the parser must not see are simply not listed.
//
// Value kinds: bool; signed and unsigned integers of 8 to 64 bits, where the
// platform-width Go types int and uint are `Int` and `Uint` below; float and
// double; std::string; base::Duration; std::vector<T> (list); std::map<K, V>
// (map); std::optional<T> (reference: filled on first use);
// std::function<…()> and std::function<…(T)> returning void or
// base::ErrorPtr (function options); and any class with the member
// `base::ErrorPtr UnmarshalFlag(std::string_view)`, which may also offer
// `base::Result<std::string> MarshalFlag() const` and
// `base::ErrorPtr IsValidValue(std::string_view) const`.
//
// A record may answer `base::ErrorPtr Execute(const std::vector<std::string>&)`
// (a command to run) and `std::string Usage() const` (its usage line).
#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>
#include "base/error.h"
#include "base/format.h"
#include "base/result.h"
#include "optionparser/tag.h"

namespace quillmark::optionparser {

// Go's platform-width integers: distinct C++ types from int64_t/uint64_t
// (long on this platform), so messages can name them "int" and "uint".
using Int = long long;
using Uint = unsigned long long;

// Non-template conversions behind the value kinds.
namespace detail {
[[nodiscard]] base::ErrorPtr ConvertBool(bool& out, std::string_view text);
[[nodiscard]] base::Result<int64_t> ConvertSigned(std::string_view text, const Tag& tag, int bits);
[[nodiscard]] base::Result<uint64_t> ConvertUnsigned(std::string_view text, const Tag& tag, int bits);
[[nodiscard]] base::Result<double> ConvertFloat(std::string_view text, int bits);
[[nodiscard]] std::string SignedText(int64_t v, const Tag& tag);
[[nodiscard]] std::string UnsignedText(uint64_t v, const Tag& tag);
[[nodiscard]] std::string FloatText(double v, int bits);
[[nodiscard]] base::Result<base::Duration> ConvertDuration(std::string_view text);
[[nodiscard]] std::string DurationText(base::Duration d);
[[nodiscard]] std::string TypeNameOf(const std::type_info& type);
}  // namespace detail

template <class T>
concept FlagUnmarshaler = requires(T& t, std::string_view s) {
  { t.UnmarshalFlag(s) } -> std::convertible_to<base::ErrorPtr>;
};
template <class T>
concept FlagMarshaler = requires(const T& t) {
  { t.MarshalFlag() } -> std::convertible_to<base::Result<std::string>>;
};
template <class T>
concept FlagValidator = requires(const T& t, std::string_view s) {
  { t.IsValidValue(s) } -> std::convertible_to<base::ErrorPtr>;
};

// Conv<T>: what the parser does with a value of type T. Unsupported types
// do not compile.
template <class T>
struct Conv;

template <>
struct Conv<bool> {
  static constexpr bool kIsBool = true, kIsSigned = false, kUnmarshal = false, kValidator = false;
  static std::string Name() { return "bool"; }
  static base::ErrorPtr Set(bool& v, std::string_view text, const Tag&) { return detail::ConvertBool(v, text); }
  static base::Result<std::string> Text(const bool& v, const Tag&) { return std::string(v ? "true" : "false"); }
  static bool IsZero(const bool& v) { return !v; }
};

template <class T>
constexpr const char* integerName() {
  if constexpr (std::is_same_v<T, Int>) return "int";
  else if constexpr (std::is_same_v<T, Uint>) return "uint";
  else if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return "int8";
    else if constexpr (sizeof(T) == 2) return "int16";
    else if constexpr (sizeof(T) == 4) return "int32";
    else return "int64";
  } else {
    if constexpr (sizeof(T) == 1) return "uint8";
    else if constexpr (sizeof(T) == 2) return "uint16";
    else if constexpr (sizeof(T) == 4) return "uint32";
    else return "uint64";
  }
}

template <class T>
  requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
struct Conv<T> {
  static constexpr bool kIsBool = false, kIsSigned = std::is_signed_v<T>, kUnmarshal = false, kValidator = false;
  static std::string Name() { return integerName<T>(); }
  static base::ErrorPtr Set(T& v, std::string_view text, const Tag& tag) {
    if constexpr (std::is_signed_v<T>) {
      auto r = detail::ConvertSigned(text, tag, int(sizeof(T) * 8));
      if (!r.ok()) return r.err;
      v = static_cast<T>(r.value);
    } else {
      auto r = detail::ConvertUnsigned(text, tag, int(sizeof(T) * 8));
      if (!r.ok()) return r.err;
      v = static_cast<T>(r.value);
    }
    return nullptr;
  }
  static base::Result<std::string> Text(const T& v, const Tag& tag) {
    if constexpr (std::is_signed_v<T>) return detail::SignedText(v, tag);
    else return detail::UnsignedText(v, tag);
  }
  static bool IsZero(const T& v) { return v == 0; }
};

template <std::floating_point T>
  requires(sizeof(T) == 4 || sizeof(T) == 8)
struct Conv<T> {
  static constexpr bool kIsBool = false, kIsSigned = true, kUnmarshal = false, kValidator = false;
  static constexpr int kBits = int(sizeof(T) * 8);
  static std::string Name() { return kBits == 32 ? "float32" : "float64"; }
  static base::ErrorPtr Set(T& v, std::string_view text, const Tag&) {
    auto r = detail::ConvertFloat(text, kBits);
    if (!r.ok()) return r.err;
    v = static_cast<T>(r.value);
    return nullptr;
  }
  static base::Result<std::string> Text(const T& v, const Tag&) { return detail::FloatText(v, kBits); }
  static bool IsZero(const T& v) { return v == 0; }
};

template <>
struct Conv<std::string> {
  static constexpr bool kIsBool = false, kIsSigned = false, kUnmarshal = false, kValidator = false;
  static std::string Name() { return "string"; }
  static base::ErrorPtr Set(std::string& v, std::string_view text, const Tag&) {
    v = std::string(text);
    return nullptr;
  }
  static base::Result<std::string> Text(const std::string& v, const Tag&) { return v; }
  static bool IsZero(const std::string& v) { return v.empty(); }
};

template <>
struct Conv<base::Duration> {
  static constexpr bool kIsBool = false, kIsSigned = false, kUnmarshal = false, kValidator = false;
  static std::string Name() { return "duration"; }
  static base::ErrorPtr Set(base::Duration& v, std::string_view text, const Tag&) {
    auto r = detail::ConvertDuration(text);
    if (!r.ok()) return r.err;
    v = r.value;
    return nullptr;
  }
  static base::Result<std::string> Text(const base::Duration& v, const Tag&) { return detail::DurationText(v); }
  static bool IsZero(const base::Duration& v) { return v.count() == 0; }
};

// A list: every text appends one element.
template <class E>
struct Conv<std::vector<E>> {
  static constexpr bool kIsBool = Conv<E>::kIsBool, kIsSigned = Conv<E>::kIsSigned;
  static constexpr bool kUnmarshal = false, kValidator = false, kContainer = true;
  static std::string Name() { return "[]" + Conv<E>::Name(); }
  static base::ErrorPtr Set(std::vector<E>& v, std::string_view text, const Tag& tag) {
    E element{};
    if (auto err = Conv<E>::Set(element, text, tag)) return err;
    v.push_back(std::move(element));
    return nullptr;
  }
  static base::Result<std::string> Text(const std::vector<E>& v, const Tag& tag) {
    if (v.empty()) return std::string();
    std::string out = "[";
    for (size_t i = 0; i < v.size(); i++) {
      auto t = Conv<E>::Text(v[i], tag);
      if (!t.ok()) return t.err;
      if (i > 0) out += ", ";
      out += t.value;
    }
    return out + "]";
  }
  static bool IsZero(const std::vector<E>& v) { return v.empty(); }
};

// A map: "key:value" (split at the first ':'), "key" alone has an empty value.
template <class K, class V>
struct Conv<std::map<K, V>> {
  static constexpr bool kIsBool = false, kIsSigned = false, kUnmarshal = false, kValidator = false;
  static constexpr bool kContainer = true;
  static std::string Name() { return "map[" + Conv<K>::Name() + "]" + Conv<V>::Name(); }
  static base::ErrorPtr Set(std::map<K, V>& v, std::string_view text, const Tag& tag) {
    auto colon = text.find(':');
    std::string_view keyText = colon == std::string_view::npos ? text : text.substr(0, colon);
    std::string_view valueText = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    K key{};
    if (auto err = Conv<K>::Set(key, keyText, tag)) return err;
    V value{};
    if (auto err = Conv<V>::Set(value, valueText, tag)) return err;
    v.insert_or_assign(std::move(key), std::move(value));
    return nullptr;
  }
  static base::Result<std::string> Text(const std::map<K, V>& v, const Tag& tag) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : v) {
      auto k = Conv<K>::Text(key, tag);
      if (!k.ok()) return k.err;
      auto e = Conv<V>::Text(value, tag);
      if (!e.ok()) return e.err;
      if (!first) out += ", ";
      first = false;
      out += k.value + ":" + e.value;
    }
    return out + "}";
  }
  static bool IsZero(const std::map<K, V>& v) { return v.empty(); }
};

// A reference: an empty optional receives a fresh value before a text is
// converted into it.
template <class E>
struct Conv<std::optional<E>> {
  static constexpr bool kIsBool = Conv<E>::kIsBool, kIsSigned = Conv<E>::kIsSigned;
  static constexpr bool kUnmarshal = Conv<E>::kUnmarshal, kValidator = Conv<E>::kValidator;
  static std::string Name() { return "*" + Conv<E>::Name(); }
  static base::ErrorPtr Set(std::optional<E>& v, std::string_view text, const Tag& tag) {
    if (!v.has_value()) v.emplace();
    return Conv<E>::Set(*v, text, tag);
  }
  static base::Result<std::string> Text(const std::optional<E>& v, const Tag& tag) {
    if (!v.has_value()) return std::string();
    return Conv<E>::Text(*v, tag);
  }
  static bool IsZero(const std::optional<E>& v) { return !v.has_value(); }
  static base::ErrorPtr Validate(const std::optional<E>& v, std::string_view text) {
    if constexpr (Conv<E>::kValidator) {
      if (v.has_value()) return Conv<E>::Validate(*v, text);
      return Conv<E>::Validate(E{}, text);
    }
    return nullptr;
  }
};

// A value with its own text conversion.
template <FlagUnmarshaler T>
  requires std::default_initializable<T>
struct Conv<T> {
  static constexpr bool kIsBool = false, kIsSigned = false, kUnmarshal = true, kValidator = FlagValidator<T>;
  static std::string Name() { return detail::TypeNameOf(typeid(T)); }
  static base::ErrorPtr Set(T& v, std::string_view text, const Tag&) { return v.UnmarshalFlag(text); }
  static base::Result<std::string> Text(const T& v, const Tag&) {
    if constexpr (FlagMarshaler<T>) return v.MarshalFlag();
    return std::string();
  }
  static bool IsZero(const T& v) {
    if constexpr (std::equality_comparable<T>) return v == T{};
    return false;
  }
  static base::ErrorPtr Validate(const T& v, std::string_view text) {
    if constexpr (FlagValidator<T>) return v.IsValidValue(text);
    return nullptr;
  }
};

// A function option: called with the converted text, or with nothing when
// it takes no parameter (then it is a switch).
template <class R, class... P>
  requires((std::is_void_v<R> || std::convertible_to<R, base::ErrorPtr>) && sizeof...(P) <= 1)
struct Conv<std::function<R(P...)>> {
  static constexpr bool kIsBool = sizeof...(P) == 0, kIsSigned = false, kUnmarshal = false, kValidator = false;
  static constexpr bool kFunc = true;
  static std::string Name() { return ""; }
  static base::ErrorPtr Set(std::function<R(P...)>&, std::string_view, const Tag&) { return nullptr; }
  static base::Result<std::string> Text(const std::function<R(P...)>&, const Tag&) { return std::string(); }
  static bool IsZero(const std::function<R(P...)>& f) { return !f; }
  static base::ErrorPtr Call(std::function<R(P...)>& f, const std::string* text, const Tag& tag) {
    if (!f) return nullptr;
    if constexpr (sizeof...(P) == 0) {
      (void)text;
      (void)tag;
      if constexpr (std::is_void_v<R>) {
        f();
        return nullptr;
      } else {
        return f();
      }
    } else {
      using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<P...>>>;
      Arg arg{};
      if (text != nullptr) {
        if (auto err = Conv<Arg>::Set(arg, *text, tag)) return err;
      }
      if constexpr (std::is_void_v<R>) {
        f(std::move(arg));
        return nullptr;
      } else {
        return f(std::move(arg));
      }
    }
  }
};

template <class T>
concept IsContainer = requires { requires Conv<T>::kContainer; };
template <class T>
concept IsFunction = requires { requires Conv<T>::kFunc; };

// A writable handle to one field of one record instance.
class ValueHandle {
 public:
  virtual ~ValueHandle() = default;
  // The type's name in messages ("uint", "[]string"); empty for functions.
  [[nodiscard]] virtual std::string TypeName() const = 0;
  // Boolean, looked at through references and lists, or a function without parameters.
  [[nodiscard]] virtual bool IsBool() const = 0;
  // Signed integer or floating point, looked at through references and lists.
  [[nodiscard]] virtual bool IsSignedNumber() const = 0;
  [[nodiscard]] virtual bool IsFunc() const = 0;
  [[nodiscard]] virtual bool IsContainerValue() const = 0;
  // The value has its own text conversion (UnmarshalFlag).
  [[nodiscard]] virtual bool HasUnmarshal() const = 0;
  [[nodiscard]] virtual bool HasValidator() const = 0;
  [[nodiscard]] virtual base::ErrorPtr IsValidValue(std::string_view text) const = 0;
  // Text to value: replaces a scalar, appends to a list, stores a map entry.
  [[nodiscard]] virtual base::ErrorPtr Convert(std::string_view text, const Tag& tag) = 0;
  [[nodiscard]] virtual base::Result<std::string> ConvertToString(const Tag& tag) const = 0;
  // The value counts as empty for the default shown in help.
  [[nodiscard]] virtual bool IsZero() const = 0;
  // The number of values of a list or map; 0 for other kinds.
  [[nodiscard]] virtual size_t Length() const = 0;
  // The zero value (an empty list or map); functions are left alone.
  virtual void Empty() = 0;
  // Calls a function option (text or none); nothing for other kinds.
  [[nodiscard]] virtual base::ErrorPtr Call(const std::string* text, const Tag& tag) = 0;
};

template <class T>
class FieldHandle final : public ValueHandle {
 public:
  explicit FieldHandle(T* p) : p_(p) {}
  [[nodiscard]] std::string TypeName() const override { return Conv<T>::Name(); }
  [[nodiscard]] bool IsBool() const override { return Conv<T>::kIsBool; }
  [[nodiscard]] bool IsSignedNumber() const override { return Conv<T>::kIsSigned; }
  [[nodiscard]] bool IsFunc() const override { return IsFunction<T>; }
  [[nodiscard]] bool IsContainerValue() const override { return IsContainer<T>; }
  [[nodiscard]] bool HasUnmarshal() const override { return Conv<T>::kUnmarshal; }
  [[nodiscard]] bool HasValidator() const override { return Conv<T>::kValidator; }
  [[nodiscard]] base::ErrorPtr IsValidValue(std::string_view text) const override {
    if constexpr (Conv<T>::kValidator) return Conv<T>::Validate(*p_, text);
    (void)text;
    return nullptr;
  }
  [[nodiscard]] base::ErrorPtr Convert(std::string_view text, const Tag& tag) override {
    return Conv<T>::Set(*p_, text, tag);
  }
  [[nodiscard]] base::Result<std::string> ConvertToString(const Tag& tag) const override {
    return Conv<T>::Text(*p_, tag);
  }
  [[nodiscard]] bool IsZero() const override { return Conv<T>::IsZero(*p_); }
  [[nodiscard]] size_t Length() const override {
    if constexpr (IsContainer<T>) return p_->size();
    return 0;
  }
  void Empty() override {
    if constexpr (!IsFunction<T>) *p_ = T{};
  }
  [[nodiscard]] base::ErrorPtr Call(const std::string* text, const Tag& tag) override {
    if constexpr (IsFunction<T>) return Conv<T>::Call(*p_, text, tag);
    (void)text;
    (void)tag;
    return nullptr;
  }

 private:
  T* p_;
};

struct RecordType;
struct FieldInfo;
using FieldList = std::vector<FieldInfo>;

// A declared record instance, type-erased: the parser refers to it, the
// program owns it.
struct RecordRef {
  void* Instance = nullptr;
  const RecordType* Type = nullptr;
};

// What the parser knows of a declared record type.
struct RecordType {
  std::string Name;
  const FieldList& (*Fields)() = nullptr;
  // Set when the record answers Execute / Usage.
  base::ErrorPtr (*Execute)(void* instance, const std::vector<std::string>& args) = nullptr;
  std::string (*Usage)(const void* instance) = nullptr;
};

template <class R>
concept DeclaredRecord = requires {
  { R::Fields() } -> std::same_as<const FieldList&>;
};

template <DeclaredRecord R>
const RecordType& RecordTypeOf() {
  static const RecordType type = [] {
    RecordType t;
    t.Name = detail::TypeNameOf(typeid(R));
    t.Fields = &R::Fields;
    if constexpr (requires(R& r, const std::vector<std::string>& a) {
                    { r.Execute(a) } -> std::convertible_to<base::ErrorPtr>;
                  }) {
      t.Execute = [](void* instance, const std::vector<std::string>& args) -> base::ErrorPtr {
        return static_cast<R*>(instance)->Execute(args);
      };
    }
    if constexpr (requires(const R& r) {
                    { r.Usage() } -> std::convertible_to<std::string>;
                  }) {
      t.Usage = [](const void* instance) -> std::string { return static_cast<const R*>(instance)->Usage(); };
    }
    return t;
  }();
  return type;
}

template <DeclaredRecord R>
[[nodiscard]] RecordRef Record(R& record) {
  return RecordRef{&record, &RecordTypeOf<R>()};
}

enum class FieldKind { Value, Record, RecordReference };

// One entry of a record's field list.
struct FieldInfo {
  std::string Name;
  std::string TagText;
  FieldKind Kind = FieldKind::Value;
  // Value: a handle to the field of the given instance.
  std::function<std::unique_ptr<ValueHandle>(void* instance)> Value;
  // Record: the nested record in place. RecordReference: the referenced
  // record, or a RecordRef without instance when the reference is null.
  std::function<RecordRef(void* instance)> Nested;
  // RecordReference only: a fresh record (owning) and storing one in the field.
  std::function<std::shared_ptr<void>()> MakeRecord;
  std::function<void(void* instance, std::shared_ptr<void> record)> StoreRecord;
  const RecordType* NestedType = nullptr;
};

template <class T>
struct IsSharedRecord : std::false_type {};
template <DeclaredRecord R>
struct IsSharedRecord<std::shared_ptr<R>> : std::true_type {
  using Record = R;
};

// One field of a declared record: its name, its tag text and the member.
template <class R, class T>
[[nodiscard]] FieldInfo Field(std::string name, std::string tag, T R::*member) {
  FieldInfo f;
  f.Name = std::move(name);
  f.TagText = std::move(tag);
  if constexpr (DeclaredRecord<T>) {
    f.Kind = FieldKind::Record;
    f.NestedType = &RecordTypeOf<T>();
    f.Nested = [member](void* instance) { return Record(static_cast<R*>(instance)->*member); };
  } else if constexpr (IsSharedRecord<T>::value) {
    using N = typename IsSharedRecord<T>::Record;
    f.Kind = FieldKind::RecordReference;
    f.NestedType = &RecordTypeOf<N>();
    f.Nested = [member](void* instance) {
      auto& p = static_cast<R*>(instance)->*member;
      return p ? Record(*p) : RecordRef{nullptr, &RecordTypeOf<N>()};
    };
    f.MakeRecord = [] { return std::shared_ptr<void>(std::make_shared<N>()); };
    f.StoreRecord = [member](void* instance, std::shared_ptr<void> record) {
      static_cast<R*>(instance)->*member = std::static_pointer_cast<N>(std::move(record));
    };
  } else {
    f.Kind = FieldKind::Value;
    f.Value = [member](void* instance) -> std::unique_ptr<ValueHandle> {
      return std::make_unique<FieldHandle<T>>(&(static_cast<R*>(instance)->*member));
    };
  }
  return f;
}

}  // namespace quillmark::optionparser
