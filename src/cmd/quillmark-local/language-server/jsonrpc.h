// JSON-RPC 2.0 messages: telling requests, notifications and responses apart
// in a body, and writing them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "base/pretty.h"

namespace quillmark::cmd::quillmark_local::language_server::jsonrpc {

// The codes the server answers with.
inline constexpr int64_t CodeParseError = -32700;
inline constexpr int64_t CodeInvalidRequest = -32600;
inline constexpr int64_t CodeMethodNotFound = -32601;
inline constexpr int64_t CodeInvalidParams = -32602;
inline constexpr int64_t CodeInternalError = -32603;
inline constexpr int64_t CodeUnknownError = -32001;
inline constexpr int64_t CodeServerNotInitialized = -32002;

// The deepest nesting of objects and arrays a message may have.
inline constexpr int kMaxNesting = 256;

// A request ID: a number or a text, echoed exactly as it came.
class ID {
 public:
  ID() = default;
  explicit ID(int64_t number) : value_(number) {}
  explicit ID(std::string text) : value_(std::move(text)) {}

  [[nodiscard]] bool IsNumber() const { return std::holds_alternative<int64_t>(value_); }
  [[nodiscard]] int64_t Number() const { return IsNumber() ? std::get<int64_t>(value_) : 0; }
  [[nodiscard]] const std::string& Text() const;
  // For log lines: the number, or the text quoted.
  [[nodiscard]] std::string String() const;
  // The JSON form: a number or a string.
  [[nodiscard]] std::string Json() const;

  friend bool operator==(const ID&, const ID&) = default;

 private:
  std::variant<int64_t, std::string> value_;
};

// An answerable failure: goes out with its code and message. A handler
// returns it (or an error wrapping it) to choose the code.
class Error final : public base::Error {
 public:
  Error(int64_t code, std::string message) : code_(code), message_(std::move(message)) {}
  [[nodiscard]] std::string Message() const override { return message_; }
  [[nodiscard]] int64_t Code() const { return code_; }

 private:
  int64_t code_;
  std::string message_;
};
[[nodiscard]] base::ErrorPtr NewError(int64_t code, std::string message);

// The failures named by the protocol.
[[nodiscard]] base::ErrorPtr ErrParse();
[[nodiscard]] base::ErrorPtr ErrInvalidRequest();
[[nodiscard]] base::ErrorPtr ErrInvalidParams();  // "JSON-RPC invalid params"

// One decoded message.
struct Message : public base::Printable {
  enum class Kind { Request, Notification, Response };
  Kind kind = Kind::Notification;
  ID id;                                         // requests and responses
  std::string method;                            // requests and notifications
  std::shared_ptr<const nlohmann::json> params;  // never null; JSON null when absent
  std::shared_ptr<const nlohmann::json> result;  // responses; null when absent
  std::shared_ptr<const Error> error;            // responses; null when absent

  // Everything but the parameters, which may hold file contents.
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// The outcome of decoding a body: a message, or the failure to answer with
// (under the request's ID when one could be read, else under null).
struct Decoded {
  std::optional<Message> message;
  base::ErrorPtr err;       // a jsonrpc::Error when set
  std::optional<ID> errID;  // the ID to answer the failure under
  std::string reason;       // why, for the log; never the body's bytes
};
[[nodiscard]] Decoded Decode(std::string_view body);

// Bodies. `paramsJson` and `resultJson` are JSON texts; empty means absent
// (params) or null (result).
[[nodiscard]] std::string EncodeRequest(const ID& id, std::string_view method, std::string_view paramsJson);
[[nodiscard]] std::string EncodeNotification(std::string_view method, std::string_view paramsJson);
[[nodiscard]] std::string EncodeResult(const ID* id, std::string_view resultJson);
// An error answer; a null id answers a message whose ID could not be read.
[[nodiscard]] std::string EncodeError(const ID* id, int64_t code, std::string_view message);

}  // namespace quillmark::cmd::quillmark_local::language_server::jsonrpc
