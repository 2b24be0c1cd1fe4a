[template]
name=Greeting
fields=name,occasion
body=Dear {name},\nall the best for {occasion}!
