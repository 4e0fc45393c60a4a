package broken

// The greek letters make byte and UTF-16 columns differ.
var αβγδ int = "not a number"
