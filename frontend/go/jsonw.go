// A small streaming JSON writer whose strings survive invalid UTF-8: such a
// string is written as the object {"base64": "..."} holding its exact bytes.
package main

import (
	"bytes"
	"encoding/base64"
	"encoding/json"
	"strconv"
	"unicode/utf8"
)

// bytesString is a string that may hold any bytes. It is read from a JSON
// string or from the {"base64": "..."} object that writer.str produces.
type bytesString string

func (b *bytesString) UnmarshalJSON(data []byte) error {
	var s string
	if err := json.Unmarshal(data, &s); err == nil {
		*b = bytesString(s)
		return nil
	}
	var o struct {
		Base64 string `json:"base64"`
	}
	if err := json.Unmarshal(data, &o); err != nil {
		return err
	}
	raw, err := base64.StdEncoding.DecodeString(o.Base64)
	if err != nil {
		return err
	}
	*b = bytesString(raw)
	return nil
}

type writer struct {
	buf        bytes.Buffer
	comma      []bool // per open container: whether the next entry needs a comma
	pendingKey bool   // a member name was written; its value needs no comma
}

func (w *writer) sep() {
	if n := len(w.comma); n > 0 {
		if w.comma[n-1] {
			w.buf.WriteByte(',')
		}
		w.comma[n-1] = true
	}
}

func (w *writer) beginObj() { w.value(); w.buf.WriteByte('{'); w.comma = append(w.comma, false) }
func (w *writer) endObj()   { w.buf.WriteByte('}'); w.comma = w.comma[:len(w.comma)-1] }
func (w *writer) beginArr() { w.value(); w.buf.WriteByte('['); w.comma = append(w.comma, false) }
func (w *writer) endArr()   { w.buf.WriteByte(']'); w.comma = w.comma[:len(w.comma)-1] }

// key writes an object member name; the value follows without a comma.
func (w *writer) key(k string) {
	w.sep()
	w.quote(k)
	w.buf.WriteByte(':')
	w.pendingKey = true
}

func (w *writer) value() {
	if w.pendingKey {
		w.pendingKey = false
		return
	}
	w.sep()
}

func (w *writer) null()       { w.value(); w.buf.WriteString("null") }
func (w *writer) int(i int64) { w.value(); w.buf.WriteString(strconv.FormatInt(i, 10)) }
func (w *writer) bool(b bool) {
	w.value()
	if b {
		w.buf.WriteString("true")
	} else {
		w.buf.WriteString("false")
	}
}

// str writes s as a JSON string, or as {"base64": ...} when s is not valid UTF-8.
func (w *writer) str(s string) {
	if !utf8.ValidString(s) {
		w.beginObj()
		w.key("base64")
		w.str(base64.StdEncoding.EncodeToString([]byte(s)))
		w.endObj()
		return
	}
	w.value()
	w.quote(s)
}

func (w *writer) quote(s string) {
	const hex = "0123456789abcdef"
	w.buf.WriteByte('"')
	for i := 0; i < len(s); i++ {
		c := s[i]
		switch {
		case c == '"' || c == '\\':
			w.buf.WriteByte('\\')
			w.buf.WriteByte(c)
		case c == '\n':
			w.buf.WriteString(`\n`)
		case c == '\t':
			w.buf.WriteString(`\t`)
		case c == '\r':
			w.buf.WriteString(`\r`)
		case c < 0x20 || c == 0x7f:
			w.buf.WriteString(`\u00`)
			w.buf.WriteByte(hex[c>>4])
			w.buf.WriteByte(hex[c&15])
		default:
			w.buf.WriteByte(c)
		}
	}
	w.buf.WriteByte('"')
}
