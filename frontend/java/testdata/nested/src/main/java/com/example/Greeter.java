package com.example;

import com.example.util.Strings;

public class Greeter {
  public String greet(String name) {
    return Strings.join("Hello, ", name);
  }
}
