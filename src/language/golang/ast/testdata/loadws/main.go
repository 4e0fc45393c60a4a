// Package main uses the workspace library.
package main

import "acme/lib"

func main() {
	_ = lib.Add(1, lib.Two)
}
