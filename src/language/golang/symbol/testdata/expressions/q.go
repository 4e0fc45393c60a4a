package q

type Q int
