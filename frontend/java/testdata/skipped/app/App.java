package app;

class App {}
