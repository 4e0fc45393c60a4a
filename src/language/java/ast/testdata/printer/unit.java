package a.b;
public class C {}
