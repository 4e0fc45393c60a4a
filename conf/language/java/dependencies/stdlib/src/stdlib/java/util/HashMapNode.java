package java.util;

// The entry a HashMap holds.
class HashMapNode<K, V> {
  K key;
  V value;

  HashMapNode(K key, V value) {
    this.key = key;
    this.value = value;
  }
}
