package com.quillmark.FrontendJava;

import com.github.javaparser.Range;
import com.github.javaparser.ast.Node;
import com.github.javaparser.ast.NodeList;
import com.github.javaparser.metamodel.BaseNodeMetaModel;
import com.github.javaparser.metamodel.JavaParserMetaModel;
import com.github.javaparser.metamodel.PropertyMetaModel;
import java.lang.reflect.Field;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;

/**
 * The JSON form of a syntax tree node: an object with the node's class under "!", its "range",
 * then every declared property of its metamodel (its own class first, then each ancestor) whose
 * value is present. Node lists become arrays, nodes objects, truth values literals, anything else
 * the string of its text form (enumeration constants by name).
 */
public class FrontendJavaJsonSerializer {
  /** How a property is read and written. */
  private static final class Property {
    final String name;
    final Field field;
    final boolean isList;
    final boolean isNode;

    Property(String name, Field field, boolean isList, boolean isNode) {
      this.name = name;
      this.field = field;
      this.isList = isList;
      this.isNode = isNode;
    }
  }

  /** The properties of each node class met so far, in the order they are written. */
  private final Map<Class<?>, Property[]> properties = new HashMap<>();

  /** Appends the object of node to out. */
  public void serialize(Node node, StringBuilder out) {
    out.append("{\"!\":");
    writeString(node.getClass().getName(), out);
    Optional<Range> range = node.getRange();
    if (range.isPresent()) {
      Range r = range.get();
      out.append(",\"range\":{\"beginLine\":")
          .append(r.begin.line)
          .append(",\"beginColumn\":")
          .append(r.begin.column)
          .append(",\"endLine\":")
          .append(r.end.line)
          .append(",\"endColumn\":")
          .append(r.end.column)
          .append('}');
    }
    for (Property property : propertiesOf(node.getClass())) {
      Object value;
      try {
        value = property.field.get(node);
      } catch (IllegalAccessException e) {
        throw new IllegalStateException("Cannot read " + property.name + " of " + node.getClass(), e);
      }
      if (value == null) {
        continue;
      }
      out.append(',');
      writeString(property.name, out);
      out.append(':');
      if (property.isList) {
        out.append('[');
        boolean first = true;
        for (Node element : (NodeList<?>) value) {
          if (!first) {
            out.append(',');
          }
          first = false;
          serialize(element, out);
        }
        out.append(']');
      } else if (property.isNode) {
        serialize((Node) value, out);
      } else if (value instanceof Boolean) {
        out.append(((Boolean) value).booleanValue() ? "true" : "false");
      } else if (value instanceof Enum) {
        writeString(((Enum<?>) value).name(), out);
      } else {
        writeString(value.toString(), out);
      }
    }
    out.append('}');
  }

  private Property[] propertiesOf(Class<?> type) {
    Property[] known = properties.get(type);
    if (known != null) {
      return known;
    }
    BaseNodeMetaModel metaModel =
        JavaParserMetaModel.getNodeMetaModel(type)
            .orElseThrow(() -> new IllegalStateException("Unknown Node: " + type));
    List<PropertyMetaModel> all = metaModel.getAllPropertyMetaModels();
    Property[] made = new Property[all.size()];
    for (int i = 0; i < made.length; i++) {
      PropertyMetaModel p = all.get(i);
      made[i] = new Property(p.getName(), fieldOf(type, p.getName()), p.isNodeList(), p.isNode());
    }
    properties.put(type, made);
    return made;
  }

  /** The field that holds a property: the metamodel names each property after its field. */
  private static Field fieldOf(Class<?> type, String name) {
    for (Class<?> c = type; c != null; c = c.getSuperclass()) {
      for (Field field : c.getDeclaredFields()) {
        if (field.getName().equals(name)) {
          field.setAccessible(true);
          return field;
        }
      }
    }
    throw new IllegalStateException("No field " + name + " in " + type);
  }

  /** Appends text as a JSON string: quotes, backslashes and control characters escaped. */
  static void writeString(String text, StringBuilder out) {
    out.append('"');
    int length = text.length();
    for (int i = 0; i < length; i++) {
      char c = text.charAt(i);
      switch (c) {
        case '"':
          out.append("\\\"");
          break;
        case '\\':
          out.append("\\\\");
          break;
        case '\b':
          out.append("\\b");
          break;
        case '\f':
          out.append("\\f");
          break;
        case '\n':
          out.append("\\n");
          break;
        case '\r':
          out.append("\\r");
          break;
        case '\t':
          out.append("\\t");
          break;
        default:
          if (c < 0x20) {
            out.append("\\u00").append(HEX[c >> 4]).append(HEX[c & 0xF]);
          } else {
            out.append(c);
          }
      }
    }
    out.append('"');
  }

  private static final char[] HEX = "0123456789abcdef".toCharArray();
}
