// quillmark-go: the Go front end of quillmark. It loads and type-checks Go
// packages and prints their typed syntax trees as JSON lines (load), formats
// Go source (format), and splices additions into a Go file (edit). Every mode
// reads one JSON request from standard input and writes JSON to standard
// output; a malformed request ends the program with status 2.
package main

import (
	"encoding/json"
	"fmt"
	"os"
)

func main() {
	// Packages are found in Go-path layout only, never through modules, and
	// go/build must not start the go command to ask about them.
	os.Setenv("GO111MODULE", "off")
	if len(os.Args) != 2 {
		fail("usage: quillmark-go load|format|edit|merge < request.json")
	}
	dec := json.NewDecoder(os.Stdin)
	switch os.Args[1] {
	case "load":
		var req loadRequest
		decode(dec, &req)
		if err := runLoad(req, os.Stdout); err != nil {
			fail(err.Error())
		}
	case "format":
		var req formatRequest
		answer(dec, &req, func(w *writer) { runFormat(req, w) })
	case "edit":
		var req editRequest
		answer(dec, &req, func(w *writer) { runEdit(req, w) })
	case "merge":
		var req mergeRequest
		answer(dec, &req, func(w *writer) { runMerge(req, w) })
	default:
		fail("unknown mode " + os.Args[1])
	}
}

func decode(dec *json.Decoder, v interface{}) {
	if err := dec.Decode(v); err != nil {
		fail("malformed request: " + err.Error())
	}
}

// answer decodes the request into req, runs the mode and writes its answer.
func answer(dec *json.Decoder, req interface{}, run func(w *writer)) {
	decode(dec, req)
	w := &writer{}
	run(w)
	emit(w)
}

func emit(w *writer) {
	w.buf.WriteByte('\n')
	if _, err := os.Stdout.Write(w.buf.Bytes()); err != nil {
		fail(err.Error())
	}
}

func fail(msg string) {
	fmt.Fprintln(os.Stderr, "quillmark-go:", msg)
	os.Exit(2)
}
